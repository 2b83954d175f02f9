// Renders one of our SVG drawings to PNG files at fixed pixel sizes, the way Qt's SVG icon engine
// draws it (transparent background, the drawing fitted to the square). The tray icon is shipped
// as these PNGs so that the program does not map the SVG renderer at start:
//   build/tools/icon-render/brevilox_icon_render resources/images/MenuBarIcon.svg
//       resources/images/tray/MenuBarIcon 16 22 24 32 48 64   (one command line)
// writes resources/images/tray/MenuBarIcon-16.png and so on.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s <drawing.svg> <output prefix> <size>...\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    for (qsizetype i = 3; i < args.size(); ++i) {
        const int pixels = args.at(i).toInt();
        if (pixels <= 0) {
            std::fprintf(stderr, "not a size: %s\n", qPrintable(args.at(i)));
            return 2;
        }
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        painter.end();
        const QString path = args.at(2) + QLatin1Char('-') + QString::number(pixels) + QStringLiteral(".png");
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

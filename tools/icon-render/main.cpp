// Renders one of our black drawings at fixed pixel sizes, the way Qt's SVG icon engine draws it
// (transparent background, the drawing fitted to the square), and writes each rendering's alpha as
// a binary PGM: the drawing is black, so its coverage is all there is to it. The tray icon is
// shipped as these files so that the program maps neither the SVG renderer nor, to decode a PNG,
// the PNG library's decoder at start:
//   build/tools/icon-render/brevilox_icon_render resources/images/MenuBarIcon.svg
//       resources/images/tray/MenuBarIcon 16 22 24 32 48 64   (one command line)
// writes resources/images/tray/MenuBarIcon-16.pgm and so on.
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
        QImage coverage(image.size(), QImage::Format_Grayscale8);
        for (int y = 0; y < pixels; ++y) {
            const auto *from = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            uchar *to = coverage.scanLine(y);
            for (int x = 0; x < pixels; ++x) {
                if (qRed(from[x]) != 0 || qGreen(from[x]) != 0 || qBlue(from[x]) != 0) {
                    std::fprintf(stderr, "%s is not black\n", qPrintable(args.at(1)));
                    return 1;
                }
                to[x] = uchar(qAlpha(from[x]));
            }
        }
        const QString path = args.at(2) + QLatin1Char('-') + QString::number(pixels) + QStringLiteral(".pgm");
        if (!coverage.save(path, "PGM")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

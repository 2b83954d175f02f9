// Renders the application's windows (sign-in, settings and its panes, set-up pages) in their states
// to PNG files, offscreen and without a backend, so they can be looked at on any machine:
//
//     brevilox_window_render <output-folder> [group...]
//
// Each source file of this folder adds its own scenes through render::add().
#include "WindowRenders.h"

#include "core/i18n/Localization.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QTextStream>
#include <QWidget>

#include <vector>

namespace brevilox::render {

namespace {

struct Entry {
    QString group;
    Scene scene;
};

std::vector<Entry> &entries()
{
    static std::vector<Entry> all;
    return all;
}

} // namespace

bool add(const QString &group, Scene scene)
{
    entries().push_back({group, std::move(scene)});
    return true;
}

} // namespace brevilox::render

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc < 2) {
        err << "usage: brevilox_window_render <output-folder> [group...]\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QStringList groups;
    for (int i = 2; i < argc; ++i) {
        groups << QString::fromLocal8Bit(argv[i]);
    }
    if (!QDir().mkpath(folder)) {
        err << "cannot create " << folder << "\n";
        return 1;
    }
    const brevilox::render::Shoot shoot = [&folder, &err](QWidget &widget, const QString &name) {
        widget.ensurePolished();
        if (!widget.isVisible()) {
            widget.show();
        }
        QCoreApplication::processEvents();
        QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        widget.render(&image);
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        if (!image.save(path)) {
            err << "cannot write " << path << "\n";
            return false;
        }
        return true;
    };
    int failures = 0;
    for (const auto &entry : brevilox::render::entries()) {
        if (!groups.isEmpty() && !groups.contains(entry.group)) {
            continue;
        }
        if (!entry.scene(shoot)) {
            err << "scene of " << entry.group << " failed\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

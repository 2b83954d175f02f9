// Renders the application's windows (sign-in, settings and its panes, set-up pages) in their states
// to PNG files, offscreen and without a backend, so they can be looked at on any machine:
//
//     brevilox_window_render [--scale <factor>] [--language <code>] [--dark] [--check] <output-folder> [group...]
//
// --scale draws at that device pixel ratio (default 2); --language renders in that language as the
// desktop's (default: the environment's); --dark sets a dark application palette, as a dark desktop
// theme hands it over (with QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark the theme's own is used);
// --check looks at every picture as it is taken (WindowCheck: text that is cut or too faint, focus
// rings too faint) and fails when it finds anything.
//
// Each source file of this folder adds its own scenes through render::add().
#include "WindowCheck.h"
#include "WindowRenders.h"

#include "base/SettingsStore.h"
#include "core/i18n/LanguageManager.h"
#include "core/i18n/Localization.h"
#include "core/store/UserDefaultsManager.h"
#include "shell/settings/SettingsWindow.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QPalette>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>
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

std::unique_ptr<QWidget> inSettingsWindow(QWidget *pane, const QSize &size)
{
    auto frame = std::make_unique<SettingsWindow>();
    auto *layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pane);
    frame->resize(size);
    return frame;
}

} // namespace brevilox::render

namespace {

// What a dark desktop theme hands every application: dark window and base, light text.
QPalette darkDesktopPalette()
{
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x24, 0x24, 0x24));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text = group == QPalette::Disabled ? QColor(0x91, 0x91, 0x91) : QColor(0xF3, 0xF5, 0xF8);
        dark.setColor(group, QPalette::WindowText, text);
        dark.setColor(group, QPalette::Text, text);
        dark.setColor(group, QPalette::ButtonText, text);
        dark.setColor(group, QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
        dark.setColor(group, QPalette::PlaceholderText, QColor(0xF3, 0xF5, 0xF8, 0x80));
    }
    return dark;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    qreal scale = 2;
    bool dark = false;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QStringLiteral("--scale") && i + 1 < argc) {
            scale = QString::fromLocal8Bit(argv[++i]).toDouble();
        } else if (argument == QStringLiteral("--language") && i + 1 < argc) {
            // The desktop's language, read by every language manager that follows the system.
            const QByteArray code = argv[++i];
            qputenv("LANGUAGE", code);
            qputenv("LC_ALL", code + ".UTF-8");
        } else if (argument == QStringLiteral("--dark")) {
            dark = true;
        } else if (argument == QStringLiteral("--check")) {
            check = true;
        } else {
            arguments << argument;
        }
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (dark) {
        QApplication::setPalette(darkDesktopPalette());
    }
    QTextStream err(stderr);
    if (arguments.isEmpty() || scale <= 0) {
        err << "usage: brevilox_window_render [--scale <factor>] [--language <code>] [--dark] [--check] <output-folder>"
               " [group...]\n";
        return 2;
    }
    const QString folder = arguments.takeFirst();
    const QStringList groups = arguments;
    if (!QDir().mkpath(folder)) {
        err << "cannot create " << folder << "\n";
        return 1;
    }
    // The desktop's language, active for every scene (a scene's own manager may have left none).
    QTemporaryDir store;
    brevilox::SettingsStore settings(store.filePath(QStringLiteral("group.json")));
    brevilox::UserDefaultsManager defaults(settings);
    brevilox::LanguageManager languages(defaults);
    QStringList problems;
    const brevilox::render::Shoot shoot = [&folder, &err, scale, check, &problems](QWidget &widget, const QString &name) {
        widget.ensurePolished();
        if (!widget.isVisible()) {
            widget.show();
        }
        QCoreApplication::processEvents();
        QImage image((QSizeF(widget.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        widget.render(&image);
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        if (!image.save(path)) {
            err << "cannot write " << path << "\n";
            return false;
        }
        if (check) {
            problems << brevilox::render::WindowCheck::inspect(widget, name, scale);
        }
        return true;
    };
    int failures = 0;
    for (const auto &entry : brevilox::render::entries()) {
        if (!groups.isEmpty() && !groups.contains(entry.group)) {
            continue;
        }
        languages.refresh();
        if (!entry.scene(shoot)) {
            err << "scene of " << entry.group << " failed\n";
            ++failures;
        }
    }
    for (const QString &problem : std::as_const(problems)) {
        err << problem << "\n";
    }
    return failures == 0 && problems.isEmpty() ? 0 : 1;
}

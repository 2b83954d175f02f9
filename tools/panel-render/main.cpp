// Renders every screen and state of the command panel with sample data to PNG files, offscreen and
// without a backend, so the panel can be looked at (and reviewed) on any machine:
//
//     brevilox_panel_render [--language <code>] [--dark] <output-folder>
//
// --language renders in that language as the desktop's (default: the environment's); --dark sets a
// dark application palette, as a dark desktop theme hands it over. QT_SCALE_FACTOR sets the density
// (default 2).
//
// The view model runs on the tests' panel graph (the shared fakes: scripted text processing, an
// in-memory keychain and clipboard, targets that only record writes) with the application's own
// catalogue and string tables, on a real clock so that fades and timers play out. The screens are
// the panel's scenes (tests/support/PanelScenes.h), which the panel's render checks look at too.
#include "base/SettingsStore.h"
#include "core/i18n/LanguageManager.h"
#include "core/store/UserDefaultsManager.h"
#include "base/TimerScheduler.h"
#include "panel/PanelRootView.h"
#include "panel/PanelViewModel.h"

#include "support/PanelGraph.h"
#include "support/PanelScenes.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <exception>
#include <vector>

using namespace brevilox;

namespace {

using Graph = test::PanelGraph<TimerScheduler>;

class Renderer {
public:
    explicit Renderer(QString folder) : m_folder(std::move(folder)) {}

    QCoro::Task<int> run();

private:
    bool shoot(const QString &name);

    QString m_folder;
    Graph m_graph{Graph::Capture::Recorded, /*ownPid=*/1, ResourceReader::application()};
    TimerScheduler &m_scheduler = m_graph.scheduler;
    QPointer<PanelRootView> m_root;
    QStringList m_written;
    int m_failures = 0;
};

bool Renderer::shoot(const QString &name)
{
    // The card on a neutral backdrop, so its rounded corners and hairline show.
    constexpr int margin = 24;
    const qreal dpr = m_root->devicePixelRatioF();
    const QSize logical(PanelRootView::kSize + 2 * margin, PanelRootView::kSize + 2 * margin);
    QImage image(logical * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(QColor(0xE4, 0xE6, 0xEB));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // A soft shadow like the window's.
        for (int i = 8; i > 0; --i) {
            QPainterPath shadow;
            shadow.addRoundedRect(QRectF(margin - i, margin - i + 4, PanelRootView::kSize + 2 * i,
                                         PanelRootView::kSize + 2 * i),
                                  PanelRootView::kCornerRadius + i, PanelRootView::kCornerRadius + i);
            painter.fillPath(shadow, QColor(0, 0, 0, 5));
        }
    }
    m_root->render(&image, QPoint(margin, margin), QRegion(), QWidget::DrawChildren);
    const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
    if (!image.save(path)) {
        QTextStream(stderr) << "could not write " << path << '\n';
        ++m_failures;
        return false;
    }
    m_written << path;
    return true;
}

QCoro::Task<int> Renderer::run()
{
    if (!m_graph.prompts.isConfigLoaded()) {
        QTextStream(stderr) << "the command catalogue did not load\n";
        co_return 1;
    }
    const std::vector<test::PanelScene> scenes = test::panelScenes(m_graph);

    auto *root = new PanelRootView(m_graph.model, m_scheduler, [] {});
    m_root = root;
    root->setAttribute(Qt::WA_TranslucentBackground);
    root->setWindowFlags(Qt::FramelessWindowHint);
    root->show();

    for (const test::PanelScene &scene : scenes) {
        scene.enter(*root);
        co_await m_scheduler.sleep(scene.settle);
        if (!scene.name.isEmpty()) {
            shoot(scene.name);
        }
    }

    root->close();
    delete root;
    for (const QString &path : m_written) {
        QTextStream(stdout) << path << '\n';
    }
    co_return m_failures == 0 ? 0 : 1;
}

QCoro::Task<> renderAndQuit(Renderer &renderer)
{
    int code = 1;
    try {
        code = co_await renderer.run();
    } catch (const std::exception &error) {
        QTextStream(stderr) << "render failed: " << error.what() << '\n';
    } catch (...) {
        QTextStream(stderr) << "render failed\n";
    }
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen by default, at twice the density so the images stay sharp when viewed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
        qputenv("QT_SCALE_FACTOR", "2");
    }
    QStringList arguments;
    bool dark = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument = argv[i];
        if (argument == "--language" && i + 1 < argc) {
            // The desktop's language, as the language manager reads it.
            const QByteArray code = argv[++i];
            qputenv("LANGUAGE", code);
            qputenv("LC_ALL", code + ".UTF-8");
        } else if (argument == "--dark") {
            dark = true;
        } else {
            arguments << QString::fromLocal8Bit(argument);
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brevilox-panel-render"));
    if (dark) {
        QPalette palette(QColor(0x35, 0x35, 0x35), QColor(0x24, 0x24, 0x24));
        palette.setColor(QPalette::WindowText, QColor(0xF3, 0xF5, 0xF8));
        palette.setColor(QPalette::Text, QColor(0xF3, 0xF5, 0xF8));
        palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
        QApplication::setPalette(palette);
    }
    if (arguments.size() != 1) {
        QTextStream(stderr) << "usage: brevilox_panel_render [--language <code>] [--dark] <output-folder>\n";
        return 2;
    }
    const QString folder = arguments.at(0);
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "cannot create " << folder << '\n';
        return 2;
    }
    QTemporaryDir store;
    SettingsStore settings(store.filePath(QStringLiteral("languages.json")));
    UserDefaultsManager defaults(settings);
    LanguageManager languages(defaults);
    languages.refresh();
    Renderer renderer(folder);
    QTimer::singleShot(0, &app, [&renderer] { renderAndQuit(renderer); });
    return app.exec();
}

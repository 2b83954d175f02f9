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
// catalogue and string tables, on a real clock so that fades and timers play out.
#include "base/SettingsStore.h"
#include "core/i18n/LanguageManager.h"
#include "core/i18n/Localization.h"
#include "core/store/UserDefaultsManager.h"
#include "core/backend/ProcessingError.h"
#include "base/TimerScheduler.h"
#include "panel/PanelRootView.h"
#include "panel/PanelViewModel.h"
#include "panel/PickerChipGrid.h"
#include "design/BXPill.h"

#include "support/PanelGraph.h"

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

#include <chrono>
#include <exception>

using namespace brevilox;
using namespace std::chrono_literals;

namespace {

using Graph = test::PanelGraph<TimerScheduler>;

// --- sample data ---

const QString kSelection = QStringLiteral(
    "hey team, i think we should moved the launch to next week because the tests is not ready yet and "
    "the docs still needs a review. let me no what you think");
const QString kAnswer = QStringLiteral(
    "Hi team,\n\nI think we should move the launch to next week: the tests aren't ready yet and the "
    "documentation still needs a review.\n\nLet me know what you think.");
const QString kEdited = kAnswer + QStringLiteral("\n\nThanks,\nSam");

class Renderer {
public:
    explicit Renderer(QString folder) : m_folder(std::move(folder)) {}

    QCoro::Task<int> run();

private:
    QCoro::Task<> settle(std::chrono::milliseconds time = 350ms)
    {
        co_await m_scheduler.sleep(time);
    }
    bool shoot(const QString &name);
    void capture(const QString &appName = QStringLiteral("Text Editor"),
                 CapturedText::Source source = CapturedText::Source::Accessibility);
    Query option(const QString &category, const QString &key) const;

    QString m_folder;
    Graph m_graph{Graph::Capture::Recorded, /*ownPid=*/1, ResourceReader::application()};
    TimerScheduler &m_scheduler = m_graph.scheduler;
    PromptManager &m_prompts = m_graph.prompts;
    CommandSelectionModel &m_selection = m_graph.selection;
    test::FakeTextProcessing &m_processor = m_graph.processor;
    PanelViewModel &m_model = m_graph.model;
    QPointer<PanelRootView> m_root;
    QStringList m_written;
    int m_failures = 0;
};

void Renderer::capture(const QString &appName, CapturedText::Source source)
{
    CapturedText text;
    text.text = kSelection;
    text.source = source;
    text.appPID = 4321;
    text.appName = appName;
    m_model.setCaptured(text);
}

Query Renderer::option(const QString &category, const QString &key) const
{
    for (const Query &query : m_prompts.modifierCategories().value(category).queries) {
        if (query.key == key) {
            return query;
        }
    }
    return Query::custom(key);
}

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
    using Screen = PanelViewModel::Screen;
    if (!m_prompts.isConfigLoaded()) {
        QTextStream(stderr) << "the command catalogue did not load\n";
        co_return 1;
    }
    m_graph.defaults.setLoggedIn(true);

    auto *root = new PanelRootView(m_model, m_scheduler, [] {});
    m_root = root;
    root->setAttribute(Qt::WA_TranslucentBackground);
    root->setWindowFlags(Qt::FramelessWindowHint);
    root->show();

    // The command screen: a selection from an editor, "Rewrite" with a tone chosen.
    m_selection.selectCommand(QStringLiteral("rewrite"));
    m_selection.toggleQuery(option(QStringLiteral("tone"), QStringLiteral("friendly")), QStringLiteral("tone"));
    capture();
    m_model.setScreen(Screen::command());
    co_await settle();
    shoot(QStringLiteral("command"));

    m_model.setScreen(Screen::commandPicker());
    co_await settle();
    shoot(QStringLiteral("picker-command"));

    // From the keyboard: the chip Tab and the arrows reached shows its focus ring.
    root->activateWindow();
    if (auto *grid = root->findChild<PickerChipGrid *>(); grid && grid->pill(QStringLiteral("shorten"))) {
        grid->pill(QStringLiteral("shorten"))->setFocus(Qt::TabFocusReason);
    }
    co_await settle();
    shoot(QStringLiteral("picker-command-keyboard"));
    root->setFocus();

    m_selection.selectCommand(QStringLiteral("translate"), {QStringLiteral("german")});
    m_model.setScreen(Screen::languagePicker());
    co_await settle();
    shoot(QStringLiteral("picker-language"));

    m_selection.selectCommand(QStringLiteral("rewrite"));
    m_selection.toggleQuery(option(QStringLiteral("tone"), QStringLiteral("professional")), QStringLiteral("tone"));
    m_model.setScreen(Screen::modifierPicker(m_prompts.modifierCategories().value(QStringLiteral("tone"))));
    co_await settle();
    shoot(QStringLiteral("picker-modifier-multi"));

    m_selection.toggleQuery(option(QStringLiteral("format"), QStringLiteral("email")), QStringLiteral("format"));
    m_model.setScreen(Screen::modifierPicker(m_prompts.modifierCategories().value(QStringLiteral("format"))));
    co_await settle();
    shoot(QStringLiteral("picker-modifier-single"));

    // A run in flight, then its answer.
    m_model.setScreen(Screen::command());
    co_await settle(50ms);
    m_model.run(false);
    co_await settle(600ms);
    shoot(QStringLiteral("result-loading"));

    m_processor.answer(kAnswer);
    co_await settle();
    shoot(QStringLiteral("result-answered"));

    m_model.setResultText(kEdited);
    co_await settle();
    shoot(QStringLiteral("result-edited"));

    // An answer longer than the box: the thin scroll bar over the text, inside the rounded corners.
    m_model.setResultText((QString(kEdited) + QStringLiteral("\n\n")).repeated(6));
    co_await settle();
    shoot(QStringLiteral("result-long"));
    m_model.setResultText(kEdited);

    m_model.copyResult();
    co_await settle();
    shoot(QStringLiteral("toast"));
    co_await settle(1700ms); // the toast goes by itself

    m_model.setApplyMessage(localized(QStringLiteral("mac.apply.failed")));
    co_await settle();
    shoot(QStringLiteral("result-apply-failed"));
    m_model.setApplyMessage(std::nullopt);

    m_model.run(false);
    co_await settle(50ms);
    m_processor.answer(std::make_exception_ptr(ProcessingError::processingFailed(QStringLiteral("sample failure"))));
    co_await settle();
    shoot(QStringLiteral("result-error"));

    // The walls.
    m_model.resetResult();
    m_model.setCaptured(std::nullopt);
    m_model.setScreen(Screen::empty());
    co_await settle();
    shoot(QStringLiteral("wall-empty"));

    m_model.setScreen(Screen::needPermission());
    co_await settle();
    shoot(QStringLiteral("wall-permission"));

    m_model.setScreen(Screen::needLogin());
    co_await settle();
    shoot(QStringLiteral("wall-login"));

    // "Reply" offers one category more: the chips overflow the row and fade out at its end.
    m_selection.selectCommand(QStringLiteral("reply"));
    capture(QStringLiteral("Mail"));
    m_model.setScreen(Screen::command());
    co_await settle();
    shoot(QStringLiteral("command-many-chips"));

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

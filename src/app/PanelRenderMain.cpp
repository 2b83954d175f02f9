// Renders every screen and state of the command panel with sample data to PNG files, offscreen and
// without a backend, so the panel can be looked at (and reviewed) on any machine:
//
//     brevilox_panel_render <output-folder>
//
// Everything the view model talks to is a small stand-in defined here: the texts come from the
// application's own catalogue and string tables, the answers from a scripted text processor.
#include "capture/PlatformCapabilityGate.h"
#include "capture/TextCaptureService.h"
#include "capture/TextTarget.h"
#include "core/Completion.h"
#include "core/CommandSelectionModel.h"
#include "core/KeychainManager.h"
#include "core/Localization.h"
#include "core/ProcessingError.h"
#include "core/PromptManager.h"
#include "core/SettingsStore.h"
#include "core/TextProcessing.h"
#include "core/TimerScheduler.h"
#include "core/UserDefaultsManager.h"
#include "panel/PanelViewModel.h"
#include "panel/PanelRootView.h"
#include "platform/Pasteboard.h"
#include "platform/SecretStore.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <chrono>
#include <deque>
#include <exception>
#include <variant>

using namespace brevilox;
using namespace std::chrono_literals;

namespace {

// --- stand-ins for the backend and the desktop ---

class SampleSecrets final : public SecretStore {
public:
    // Every read reports ok with the same fixed token, and writes and removals report ok without
    // keeping anything, so the keychain manager built on it never sees a failing store.
    QCoro::Task<Result> read(const QString &) override { co_return Result{Result::Status::ok, "sample-token", 0, {}}; }
    QCoro::Task<Result> write(const QString &, const QByteArray &) override { co_return Result{Result::Status::ok, {}, 0, {}}; }
    QCoro::Task<Result> remove(const QString &) override { co_return Result{Result::Status::ok, {}, 0, {}}; }
};

// Keeps only the last items written, in memory; each clear or write raises the change count by
// one, so code that compares counts before and after an action sees each change. String and
// selection reads always return nothing, and added listeners are never called.
class SamplePasteboard final : public Pasteboard {
public:
    qint64 changeCount() const override { return m_count; }
    QCoro::Task<PasteboardSnapshot> snapshot() override
    {
        PasteboardSnapshot items = m_items;
        co_return items;
    }
    void clear() override
    {
        m_items.clear();
        ++m_count;
    }
    void writeItems(const QList<PasteboardItem> &items) override
    {
        m_items = items;
        ++m_count;
    }
    QCoro::Task<std::optional<QString>> readString() override { co_return std::nullopt; }
    bool wasWrittenContentRead() const override { return false; }
    ListenerId addChangeListener(std::function<void()>) override { return 0; }
    void removeChangeListener(ListenerId) override {}
    QCoro::Task<std::optional<QString>> readSelectionOf(qint32) override { co_return std::nullopt; }
    void offerAsSelection(const QString &) override {}

private:
    PasteboardSnapshot m_items;
    qint64 m_count = 0;
};

// Capturing always ends in an exception, so no path can read text from another application during
// a render; the renderer hands the captured text to the model itself (see Renderer::capture).
// apply finishes at once and changes nothing.
class SampleTarget final : public TextTarget {
public:
    QCoro::Task<CapturedText> capture() override
    {
        throw std::runtime_error("nothing to capture in a render");
        co_return CapturedText{};
    }
    QCoro::Task<> apply(QString, CapturedText) override { co_return; }
};

// Always reports the capability as granted, so the gate itself never blocks a screen; the
// permission wall appears only when the script sets it.
class OpenGate final : public PlatformCapabilityGate {
public:
    bool isGranted() const override { return true; }
};

// Answers when the render script says so.
class ScriptedProcessing final : public TextProcessing {
public:
    using Outcome = std::variant<QString, std::exception_ptr>;

    // Ignores every input and parks the request: a completion is queued and awaited until answer()
    // completes it or the token cancels it. A cancellation completes it with a network error
    // wrapping "cancelled", so a cancelled run fails the way a lost connection would.
    QCoro::Task<QString> processText(QString, std::optional<QString>, QString, QList<TextModifier>, bool,
                                     std::optional<QString>, CancellationToken cancel) override
    {
        const Completion<Outcome> outcome;
        m_pending.push_back(outcome);
        cancel.onCancel([outcome] {
            Outcome cancelled(std::in_place_index<1>, std::make_exception_ptr(ProcessingError::networkError(
                                                          std::make_exception_ptr(std::runtime_error("cancelled")))));
            outcome.complete(std::move(cancelled));
        });
        // The variant's alternative decides how the run ends: a string comes back as the answer,
        // an exception pointer is rethrown into the caller, as a real processing failure would be.
        const Outcome result = co_await outcome;
        if (const auto *failure = std::get_if<std::exception_ptr>(&result)) {
            std::rethrow_exception(*failure);
        }
        QString answer = std::get<QString>(result);
        co_return answer;
    }

    // Completes the oldest waiting request first; with nothing waiting the outcome is dropped. For
    // example, after run() has queued one request, answer(kAnswer) resolves that run, and a second
    // answer() with an empty queue does nothing.
    void answer(Outcome outcome)
    {
        if (!m_pending.empty()) {
            const Completion<Outcome> next = m_pending.front();
            m_pending.pop_front();
            next.complete(std::move(outcome));
        }
    }

private:
    std::deque<Completion<Outcome>> m_pending;
};

// --- sample data ---

const QString kSelection = QStringLiteral(
    "hey team, i think we should moved the launch to next week because the tests is not ready yet and "
    "the docs still needs a review. let me no what you think");
// The answer the scripted run receives; kEdited adds a sign-off so the edited-result image differs
// visibly from the answered one.
const QString kAnswer = QStringLiteral(
    "Hi team,\n\nI think we should move the launch to next week: the tests aren't ready yet and the "
    "documentation still needs a review.\n\nLet me know what you think.");
const QString kEdited = kAnswer + QStringLiteral("\n\nThanks,\nSam");

// Holds the whole object graph the panel model needs and runs the script against it. Members are
// initialised in declaration order and later ones take references to earlier ones, so the order
// matters: m_dir must precede m_store, whose file path comes from it, and the model must come
// last.
class Renderer {
public:
    explicit Renderer(QString folder) : m_folder(std::move(folder)) {}

    QCoro::Task<int> run();

private:
    // Gives the panel's timers and animations time to finish before a shot; 350 ms unless the
    // script asks for another wait.
    QCoro::Task<> settle(std::chrono::milliseconds time = 350ms)
    {
        co_await m_scheduler.sleep(time);
    }
    bool shoot(const QString &name);
    void capture(const QString &appName = QStringLiteral("Text Editor"),
                 CapturedText::Source source = CapturedText::Source::accessibility);
    Query option(const QString &category, const QString &key) const;

    QString m_folder;
    QTemporaryDir m_dir;
    TimerScheduler m_scheduler;
    // The settings file lives in the temporary folder, so a render starts from empty settings and
    // leaves nothing behind when the folder is removed.
    SettingsStore m_store{m_dir.path() + QStringLiteral("/group.json")};
    UserDefaultsManager m_defaults{m_store};
    SampleSecrets m_secrets;
    KeychainManager m_keychain{m_secrets, m_store};
    PromptManager m_prompts{m_defaults};
    CommandSelectionModel m_selection{m_prompts};
    OpenGate m_gate;
    SampleTarget m_axTarget;
    SampleTarget m_pasteTarget;
    TextCaptureService m_captureService{m_axTarget, m_pasteTarget, m_scheduler, TextCaptureService::Options{}};
    ScriptedProcessing m_processor;
    SamplePasteboard m_pasteboard;
    PanelViewModel m_model{PanelViewModel::Dependencies{m_selection, m_gate, m_captureService, m_processor,
                                                              m_pasteboard, m_defaults, m_keychain, m_scheduler,
                                                              /*ownPid=*/1}};
    QPointer<PanelRootView> m_root;
    QStringList m_written;
    int m_failures = 0;
};

// Builds a selection of kSelection as if read from `appName` and sets it on the model directly,
// past the capture service, whose targets cannot capture.
void Renderer::capture(const QString &appName, CapturedText::Source source)
{
    CapturedText text;
    text.text = kSelection;
    text.source = source;
    text.appPID = 4321;
    text.appName = appName;
    m_model.setCaptured(text);
}

// Finds the query with `key` in the named category of the loaded catalogue; when the category or
// key is missing it falls back to a custom query of that key, so the script still runs against a
// changed catalogue.
Query Renderer::option(const QString &category, const QString &key) const
{
    for (const Query &query : m_prompts.modifierCategories().value(category).queries) {
        if (query.key == key) {
            return query;
        }
    }
    return Query::custom(key);
}

// Draws a grey backdrop with the panel centred and a 24-unit margin on each side; the image holds
// logical size times the device pixel ratio, so at a scale factor of 2 each side is (kSize + 48) *
// 2 pixels.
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
    // A failed write is counted and reported, but the script goes on to the remaining screens.
    if (!image.save(path)) {
        QTextStream(stderr) << "could not write " << path << '\n';
        ++m_failures;
        return false;
    }
    m_written << path;
    return true;
}

// The shots depend on order: each step builds on the selection and model state the previous one
// left, such as the tone chosen for the command shot. Returns 1 when the catalogue fails to load
// or any image could not be written.
QCoro::Task<int> Renderer::run()
{
    using Screen = PanelViewModel::Screen;
    co_await m_prompts.loadConfiguration();
    if (!m_prompts.isConfigLoaded()) {
        QTextStream(stderr) << "the command catalogue did not load\n";
        co_return 1;
    }
    m_defaults.setLoggedIn(true);
    m_model.setClosePanel([] {});

    // Created without a parent and deleted at the end of the script; m_root then turns null.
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
    // A short wait puts the command screen in place before the run; the processor holds the
    // request, so the 600 ms wait shows the loading state.
    co_await settle(50ms);
    m_model.run(false);
    co_await settle(600ms);
    shoot(QStringLiteral("result-loading"));

    // Resolves the request queued by the run just started.
    m_processor.answer(kAnswer);
    co_await settle();
    shoot(QStringLiteral("result-answered"));

    m_model.setResultText(kEdited);
    co_await settle();
    shoot(QStringLiteral("result-edited"));

    m_model.copyResult();
    co_await settle();
    shoot(QStringLiteral("toast"));
    // The toast must be gone, or it would appear in the next images.
    co_await settle(1700ms); // the toast goes by itself

    m_model.setApplyMessage(localized(QStringLiteral("mac.apply.failed")));
    co_await settle();
    shoot(QStringLiteral("result-apply-failed"));
    // Cleared so the message does not show on later screens.
    m_model.setApplyMessage(std::nullopt);

    m_model.run(false);
    co_await settle(50ms);
    // The exception is rethrown from processText into the model, which gives the error screen.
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
    // Exits with 0 only when every image was written.
    co_return m_failures == 0 ? 0 : 1;
}

// The code starts at 1, so a script that throws exits with failure after the error is printed;
// exit() ends app.exec() in main with that code.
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

// Platform and scale are set only when the caller has not chosen them, so a real display or
// another scale can still be used. Usage and folder errors exit with 2.
int main(int argc, char **argv)
{
    // Offscreen by default, at twice the density so the images stay sharp when viewed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
        qputenv("QT_SCALE_FACTOR", "2");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brevilox-panel-render"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: " << arguments.value(0) << " <output-folder>\n";
        return 2;
    }
    const QString folder = arguments.at(1);
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "cannot create " << folder << '\n';
        return 2;
    }
    Renderer renderer(folder);
    // Starts the script on the event loop's first turn, since its waits need the running loop; the
    // renderer is declared before exec() and outlives it.
    QTimer::singleShot(0, &app, [&renderer] { renderAndQuit(renderer); });
    return app.exec();
}

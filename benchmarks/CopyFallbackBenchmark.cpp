// The copy fallback from keys-up to text in hand: snapshot of the user's clipboard (another
// client's, which answers at once as a running application does), the simulated Ctrl+C into the
// target application, its answer, and the restore. Beside it, in rounds alternating with it, the
// floor: the same Ctrl+C in bare XTest calls, woken by XFixes when the clipboard changes hands,
// and one conversion to UTF8_STRING, all blocking on a connection of its own. Reports the min and
// median of each, in milliseconds, and their ratios. Runs against the desktop tests' target
// application inside the throwaway desktop:
//   scripts/desktop-session.sh build/benchmarks/CopyFallbackBenchmark
#include "capture/PasteboardTextTarget.h"
#include "base/TimerScheduler.h"
#include "platform/Accessibility.h"
#include "platform/linux/X11Pasteboard.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XTestKeyboard.h"
#include "platform/linux/X11ClipboardClient.h" // tests/: the other client of the desktop tests
#include "support/CoroutineTestHelpers.h"
#include "BenchmarkSupport.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <benchmark/benchmark.h>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

using namespace brevilox;
using bench::percentile;

namespace {

// Trusted, and nothing else: the copy fallback asks no more of accessibility.
class TrustedAccessibility final : public Accessibility {
public:
    // Every element query below answers with nothing (a null element, nullopt, Role::Unknown or
    // false); only the trust check passes, so the fallback is measured with no help from
    // accessibility.
    bool isProcessTrusted() const override { return true; }
    void requestTrust() override {}
    QCoro::Task<AccessibleElementPtr> focusedElement() override { co_return AccessibleElementPtr(); }
    QCoro::Task<std::optional<qint32>> processId(AccessibleElementPtr) override { co_return std::nullopt; }
    QCoro::Task<Role> role(AccessibleElementPtr) override { co_return Role::Unknown; }
    QCoro::Task<std::optional<QString>> selectedText(AccessibleElementPtr) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> text(AccessibleElementPtr) override { co_return std::nullopt; }
    QCoro::Task<std::optional<TextRange>> selectedRange(AccessibleElementPtr) override { co_return std::nullopt; }
    QCoro::Task<bool> isSelectedTextSettable(AccessibleElementPtr) override { co_return false; }
    QCoro::Task<bool> hasEditableAncestor(AccessibleElementPtr) override { co_return false; }
    QCoro::Task<bool> setSelectedText(AccessibleElementPtr, QString, std::optional<QString>) override { co_return false; }
    void setMessagingTimeout(const AccessibleElementPtr &, std::chrono::milliseconds) override {}
    QCoro::Task<std::optional<QRectF>> boundsForRange(AccessibleElementPtr, TextRange) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QRectF>> frame(AccessibleElementPtr) override { co_return std::nullopt; }
};

// The floor: what any program must do for the copy, and nothing else.
class BareCopy {
public:
    // Opens a connection of its own to the display named by DISPLAY and creates a 1×1 input-only
    // window, never mapped, that serves both as the requestor of the conversion and as the
    // listener for clipboard owner changes.
    BareCopy()
    {
        m_c = xcb_connect(nullptr, nullptr);
        const xcb_setup_t *setup = xcb_get_setup(m_c);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, 0, m_window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        m_clipboard = atom("CLIPBOARD");
        m_utf8 = atom("UTF8_STRING");
        m_property = atom("_BARE_COPY");
        // XFixes requires its version to be negotiated before any other of its requests; only the
        // exchange matters, so the reply is freed at once.
        free(xcb_xfixes_query_version_reply(m_c, xcb_xfixes_query_version(m_c, 5, 0), nullptr));
        // XFixes events arrive numbered from this base, so a selection notify has code first_event
        // + XCB_XFIXES_SELECTION_NOTIFY.
        m_xfixesEvent = xcb_get_extension_data(m_c, &xcb_xfixes_id)->first_event;
        // Every new owner of CLIPBOARD now sends this window an event; copy() takes the target's
        // taking the clipboard after Ctrl+C as its answer.
        xcb_xfixes_select_selection_input(m_c, m_window, m_clipboard, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        m_control = bench::keycodeOf(m_c, 0xffe3); // Control_L
        m_c_key = bench::keycodeOf(m_c, 0x63);     // c
        // Flushed so the window and the selection input are in effect before the first copy().
        xcb_flush(m_c);
    }
    ~BareCopy() { xcb_disconnect(m_c); }

    // Ctrl+C, the change of owner, one conversion: the copied text.
    QByteArray copy()
    {
        // Discards what is queued, chiefly the owner-change event caused when the other client
        // takes the clipboard before each round, so the wait below can only be ended by the change
        // this Ctrl+C causes.
        drain();
        // Press Ctrl, press C, release C, release Ctrl: a Ctrl+C chord that leaves no modifier
        // held afterwards.
        for (const auto &[type, key] : {std::pair{XCB_KEY_PRESS, m_control}, {XCB_KEY_PRESS, m_c_key},
                                        {XCB_KEY_RELEASE, m_c_key}, {XCB_KEY_RELEASE, m_control}}) {
            // The time argument of a fake input is a delay; XCB_CURRENT_TIME is 0, so each event
            // is sent without one.
            xcb_test_fake_input(m_c, uint8_t(type), key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        xcb_flush(m_c);
        // Blocks until the clipboard changes owner, or until the connection fails and no more
        // events come.
        waitFor(uint8_t(m_xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY));
        // The owner writes the text as UTF8_STRING into _BARE_COPY on this window and then sends a
        // SelectionNotify.
        xcb_convert_selection(m_c, m_window, m_clipboard, m_utf8, m_property, XCB_CURRENT_TIME);
        xcb_flush(m_c);
        waitFor(XCB_SELECTION_NOTIFY);
        // The delete flag removes the property once it is read, so the next round cannot find this
        // round's text; the length is counted in 4-byte units, so up to 4 MiB is read.
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
        QByteArray text;
        if (reply) {
            text = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        }
        free(reply);
        return text;
    }

private:
    // With only_if_exists set to 0 the atom is created when missing; a failed request gives
    // XCB_ATOM_NONE.
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return result;
    }
    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
            free(event);
        }
    }
    // Drops every event until one of `type`; masking with 0x7f clears the flag marking events sent
    // by another client, which a SelectionNotify from the clipboard owner carries.
    void waitFor(uint8_t type)
    {
        while (xcb_generic_event_t *event = xcb_wait_for_event(m_c)) {
            const bool found = (event->response_type & 0x7f) == type;
            free(event);
            if (found) {
                return;
            }
        }
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = 0;
    xcb_atom_t m_utf8 = 0;
    xcb_atom_t m_property = 0;
    uint8_t m_xfixesEvent = 0;
    xcb_keycode_t m_control = 0;
    xcb_keycode_t m_c_key = 0;
};

// Each round times the floor and then the fallback, each after the other client has taken the
// clipboard; only the fallback's time is the iteration time, and the floor goes into the counters.
void copyFallback(benchmark::State &state)
{
    QProcess target;
    target.start(QStringLiteral(BREVILOX_TARGET_APP), {QStringLiteral("--text"), QStringLiteral("a short selection")});
    if (!target.waitForReadyRead(10000)) {
        state.SkipWithError("the target application did not start");
        return;
    }
    // The first line the target prints is its "ready " line; mid(6) leaves the window id after
    // that six-character prefix.
    const QByteArray window = target.readLine().trimmed().mid(6);
    // Activates the target and selects all its text, so that each Ctrl+C copies exactly "a short
    // selection".
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                 QString::fromLatin1(window), QStringLiteral("key"), QStringLiteral("ctrl+a")});

    X11EventSource source;
    TimerScheduler scheduler;
    X11Pasteboard pasteboard(source, scheduler);
    XTestKeyboard keyboard;
    TrustedAccessibility accessibility;
    X11Workspace workspace(scheduler);
    PasteboardTextTarget fallback(pasteboard, keyboard, accessibility, workspace, scheduler);
    test::X11ClipboardClient user;
    BareCopy bare;

    // The fallback's snapshot and restore thus always have another client's clipboard to save;
    // qWait(5) lets the change of owner be processed first.
    const auto userCopies = [&user] {
        user.own({{"UTF8_STRING", "user's text"}, {"text/plain;charset=utf-8", "user's text"}});
        QTest::qWait(5);
    };
    std::vector<double> ours;
    std::vector<double> floor;
    for (auto _ : state) {
        userCopies();
        auto start = std::chrono::steady_clock::now();
        // A floor that copied other text would make its time and the ratios meaningless, so the
        // run stops.
        if (bare.copy() != "a short selection") {
            state.SkipWithError("the bare copy returned other text");
            break;
        }
        floor.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());

        userCopies();
        start = std::chrono::steady_clock::now();
        // A failed capture throws: waited for so that the throw ends the wait and is reported.
        const test::Settled<CapturedText> captured = test::waitForSettled(fallback.capture());
        ours.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // Manual time is given in seconds, hence the division of the milliseconds.
        state.SetIterationTime(ours.back() / 1000.0);
        if (!captured.ok()) {
            static std::string reason; // the library may keep the pointer
            reason = ("the copy failed: " + captured.failure()).toStdString();
            state.SkipWithError(reason.c_str());
            break;
        }
        if (captured.value->text != QLatin1String("a short selection")) {
            state.SkipWithError("the copy returned other text");
            break;
        }
    }
    // Guards min_element, which would give an end iterator to dereference if the first round
    // stopped before both lists had a sample.
    if (!ours.empty() && !floor.empty()) {
        const double oursMin = *std::min_element(ours.begin(), ours.end());
        const double floorMin = *std::min_element(floor.begin(), floor.end());
        state.counters["min_ms"] = oursMin;
        state.counters["p50_ms"] = percentile(ours, 0.5);
        state.counters["p95_ms"] = percentile(ours, 0.95);
        state.counters["floor_min_ms"] = floorMin;
        state.counters["floor_p50_ms"] = percentile(floor, 0.5);
        // For example, a fallback minimum of 12 ms against a floor of 4 ms gives 3.
        state.counters["ratio_min"] = oursMin / floorMin;
        state.counters["ratio_p50"] = percentile(ours, 0.5) / percentile(floor, 0.5);
    }
    // The target is killed after the loop, also when a round stopped it early.
    target.kill();
    target.waitForFinished();
}
// Fifty rounds, each timing one copy of the floor and one of the fallback.
BENCHMARK(copyFallback)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// The QApplication exists before any benchmark runs, since the X11 and Qt objects they build need
// it; Initialize removes the library's own flags from argv.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

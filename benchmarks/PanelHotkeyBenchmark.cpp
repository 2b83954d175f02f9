// What the user sees: the real program's panel from the hotkey to its first painted frame, beside
// a bare Qt window of the same size and kind with content of the same kind (a label and a focused
// line edit), shown by a small program on a key of its own (Ctrl+Alt+M for ours, Ctrl+Alt+N for the
// bare one: two programs cannot grab one key). Run it inside the throwaway desktop:
// bash scripts/desktop-session.sh build/benchmarks/PanelHotkeyBenchmark
//
// A round presses each key with XTest (in alternating order) over the desktop tests' target editor,
// whose text is selected, and waits for a new top-level window to be mapped. A connection of its
// own, read by a thread, stamps the map and every report of drawing on the screen where the window
// is (DAMAGE); after a report, the screen's pixels there are read back on another connection. The
// end point is the report the program's drawing came with: not the first one, which is the server
// filling the new window with its background, about a millisecond after the map, whatever the
// program (the end point until now, which made every window look equally fast), but the first
// after it whose drawing a read shows (see Server::timing and Server::drawn). The bare program's
// paint event starts 0.5-1.4 ms before that end point, the time its frame takes to the screen.
// Reads go on for 400 ms after the map, which also gives the last change (a focus frame, an answer
// laid out). Escape hides the window again.
// Warm: both programs stay up for ROUNDS rounds (default 30). Cold: COLD fresh starts of each
// (default 5), the first show after the tray item is up. Our program runs as a user would start
// it: no backend configured and nobody signed in, set-up completed.
// SHOT=<file.png> saves the screen with our panel on it once; FRAMES=<folder> saves every frame
// read back; VERBOSE=1 prints each show's times; WRAP=<command> runs our program under it (a
// profiler).
//
// FOCUS=button puts the focus on the target's button, a control that holds no text, and selects
// nothing; TOOLKIT=gtk uses the GTK target instead of the Qt one, EDITOR=mousepad a real GTK editor
// (the text opened as a file; mousepad is not among the build's dependencies). SIGNED_IN=1 signs our program in
// against the stand-in server first (a stand-in browser of our own, first on PATH): signed out, the
// panel stops at its sign-in wall before any capture, so only a signed-in run shows what reading a
// focus costs, and the panel is shown only once its session start has ended.
#include "support/StandInSignIn.h"
#include "support/StatusNotifierHost.h"
#include "support/TargetAppProcess.h"
#include "BenchmarkSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <deque>
#include <functional>
#include <vector>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

using brevilox::bench::loadAverage;
using brevilox::bench::percentile;
using brevilox::test::StandInSignIn;
using brevilox::test::StatusNotifierHost;
using brevilox::test::TargetAppProcess;

double nowMs()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

// A connection of our own that only listens: windows mapped, moved and unmapped on the root, and
// the damage reports of the screen. A thread reads it and stamps each event as it arrives, so that
// the round trips the benchmark makes on its other connection (finding a window, reading its
// pixels) never delay a stamp.
class EventReader {
public:
    struct Stamped {
        double atMs = 0; // nowMs() on arrival
        xcb_generic_event_t *event = nullptr;
    };

    ~EventReader()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        drain();
        if (m_connection) {
            xcb_disconnect(m_connection);
        }
    }

    bool open()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            return false;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present) {
            return false;
        }
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
        // Drawing into any window on the screen is damage to the root window's contents.
        xcb_damage_create(m_connection, xcb_generate_id(m_connection), root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        m_thread = std::thread([this] { read(); });
        return true;
    }

    int damageEvent() const { return m_damageEvent; }

    // The next event, waiting until `deadlineMs` (on nowMs()); the caller frees it.
    std::optional<Stamped> next(double deadlineMs)
    {
        std::unique_lock lock(m_mutex);
        while (m_events.empty()) {
            const double left = deadlineMs - nowMs();
            if (left <= 0) {
                return std::nullopt;
            }
            m_arrived.wait_for(lock, std::chrono::microseconds(qint64(left * 1000)));
        }
        const Stamped stamped = m_events.front();
        m_events.pop_front();
        return stamped;
    }

    void drain()
    {
        std::lock_guard lock(m_mutex);
        for (const Stamped &stamped : m_events) {
            free(stamped.event);
        }
        m_events.clear();
    }

private:
    void read()
    {
        while (!m_stop) {
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, 50);
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const double at = nowMs();
                std::lock_guard lock(m_mutex);
                m_events.push_back({at, event});
                m_arrived.notify_one();
            }
        }
    }

    xcb_connection_t *m_connection = nullptr;
    int m_damageEvent = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<Stamped> m_events;
};

// Our own connection to the server: the keys, and reading windows and their pixels; the events
// come from the reader's connection.
class Server {
public:
    bool open()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display) {
            return false;
        }
        m_connection = XGetXCBConnection(m_display);
        XSetEventQueueOwner(m_display, XCBOwnsEventQueue);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        return m_events.open();
    }

    int keycode(KeySym symbol) const { return XKeysymToKeycode(m_display, symbol); }

    void chord(KeySym key, bool withModifiers)
    {
        const int control = keycode(XK_Control_L);
        const int alt = keycode(XK_Alt_L);
        if (withModifiers) {
            XTestFakeKeyEvent(m_display, control, True, 0);
            XTestFakeKeyEvent(m_display, alt, True, 0);
        }
        XTestFakeKeyEvent(m_display, keycode(key), True, 0);
        XTestFakeKeyEvent(m_display, keycode(key), False, 0);
        if (withModifiers) {
            XTestFakeKeyEvent(m_display, alt, False, 0);
            XTestFakeKeyEvent(m_display, control, False, 0);
        }
        XFlush(m_display);
    }

    void drain() { m_events.drain(); }

    // What the screen showed of one window after a key: the reports of drawing where it is, and
    // its pixels read back after them.
    struct Frame {
        double sentMs = 0;   // the read was asked for
        double answerMs = 0; // and answered
        QRect area;          // where on the screen
        QImage pixels;
    };
    struct Shown {
        xcb_window_t window = 0; // the window manager's frame, a child of the root
        QRect geometry;
        double mappedMs = 0;
        QList<double> damageMs; // arrivals of the reports of drawing over the window
        QList<Frame> frames;
        QImage before; // the screen before the key
    };

    // From `startMs`: the next top-level window mapped, the reports of drawing over it, and its
    // pixels read back after a report, until `settleMs` after the map. A report that had arrived
    // before the last read was sent needs no read of its own: that read shows its drawing.
    std::optional<Shown> waitForShown(double startMs, double settleMs, QImage before, int timeoutMs = 5000)
    {
        Shown shown;
        shown.before = std::move(before);
        double lastReadSentMs = 0;
        for (;;) {
            const double deadline = startMs + (shown.window ? shown.mappedMs + settleMs : timeoutMs);
            const std::optional<EventReader::Stamped> stamped = m_events.next(deadline);
            if (!stamped) {
                break;
            }
            xcb_generic_event_t *event = stamped->event;
            const double arrivedMs = stamped->atMs - startMs;
            const int type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && !shown.window) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (map->event == m_root && !map->override_redirect) {
                    shown.window = map->window;
                    shown.mappedMs = arrivedMs;
                    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(
                        m_connection, xcb_get_geometry(m_connection, map->window), nullptr);
                    if (geometry) {
                        shown.geometry = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
                        free(geometry);
                    }
                }
            } else if (type == XCB_CONFIGURE_NOTIFY && shown.window) {
                // Moved or resized after the map: the reports of drawing to look at follow it.
                const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event);
                if (configure->window == shown.window) {
                    shown.geometry = QRect(configure->x, configure->y, configure->width, configure->height);
                }
            } else if (type == m_events.damageEvent() && shown.window) {
                const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                const QRect area(damage->area.x, damage->area.y, damage->area.width, damage->area.height);
                if (area.intersects(shown.geometry)) {
                    shown.damageMs << arrivedMs;
                    if (stamped->atMs > lastReadSentMs) {
                        lastReadSentMs = nowMs();
                        Frame frame{lastReadSentMs - startMs, 0, shown.geometry, grab(shown.geometry)};
                        frame.answerMs = nowMs() - startMs;
                        shown.frames.append(frame);
                    }
                }
            }
            free(event);
        }
        if (!shown.window) {
            return std::nullopt;
        }
        return shown;
    }

    struct Timing {
        double firstDamageMs = 0;
        double paintedMs = 0;
        double settledMs = 0;
    };

    // When the program's drawing first showed. A newly mapped window is first filled by the server
    // with its background: that is the first report after the map. The drawing showed with a
    // report that came after the last read that did not show it was sent (that read was answered
    // before the drawing was done) and before the first read that shows it was answered: the first
    // such report, not counting the fill when another one is there. Reads can be slow on a busy
    // server and several reports arrive meanwhile; this takes the report the drawing came with, not
    // the last one before the answer. Also when the window last changed.
    static std::optional<Timing> timing(const Shown &shown)
    {
        if (shown.damageMs.isEmpty()) {
            return std::nullopt;
        }
        double undrawnSentMs = -1;
        for (const Frame &frame : shown.frames) {
            if (!drawn(frame, shown.before)) {
                undrawnSentMs = frame.sentMs;
                continue;
            }
            QList<double> candidates;
            for (const double damage : shown.damageMs) {
                if (damage > undrawnSentMs && damage <= frame.answerMs) {
                    candidates << damage;
                }
            }
            if (candidates.size() > 1 && candidates.constFirst() == shown.damageMs.constFirst()) {
                candidates.removeFirst();
            }
            if (candidates.isEmpty()) {
                return std::nullopt;
            }
            return Timing{shown.damageMs.constFirst(), candidates.constFirst(), shown.damageMs.constLast()};
        }
        return std::nullopt;
    }

    // Whether a read shows the program's drawing: most of the window differs both from what the
    // screen showed there before the key and from black. Until the program draws, the window's
    // area shows the server's fill (black, for a window with an alpha channel, which the screen
    // shows without it) or, where nothing was filled yet, what lay under it (the editor); any
    // program's content is neither, save its text.
    static bool drawn(const Frame &frame, const QImage &before)
    {
        if (frame.pixels.isNull() || frame.pixels.size() != frame.area.size()) {
            return false;
        }
        qint64 own = 0;
        for (int y = 0; y < frame.pixels.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(frame.pixels.constScanLine(y));
            const int screenY = frame.area.y() + y;
            const auto *under = screenY >= 0 && screenY < before.height()
                ? reinterpret_cast<const QRgb *>(before.constScanLine(screenY))
                : nullptr;
            for (int x = 0; x < frame.pixels.width(); ++x) {
                const QRgb pixel = line[x] & 0xffffff;
                const int screenX = frame.area.x() + x;
                const bool wasThere = under && screenX >= 0 && screenX < before.width() &&
                    (under[screenX] & 0xffffff) == pixel;
                own += pixel != 0 && !wasThere;
            }
        }
        return own * 2 > qint64(frame.pixels.width()) * frame.pixels.height();
    }

    bool waitForUnmap(xcb_window_t window, int timeoutMs = 5000)
    {
        const double deadline = nowMs() + timeoutMs;
        while (const std::optional<EventReader::Stamped> stamped = m_events.next(deadline)) {
            const bool gone = (stamped->event->response_type & 0x7f) == XCB_UNMAP_NOTIFY &&
                reinterpret_cast<xcb_unmap_notify_event_t *>(stamped->event)->window == window;
            free(stamped->event);
            if (gone) {
                return true;
            }
        }
        return false;
    }

    QRect bounds() const
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        return QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    }

    // The screen's pixels in `rect`.
    QImage grab(const QRect &rect)
    {
        xcb_get_image_reply_t *image = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(rect.x()), int16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
            nullptr);
        if (!image) {
            return {};
        }
        QImage result(xcb_get_image_data(image), rect.width(), rect.height(), QImage::Format_RGB32);
        result = result.copy();
        free(image);
        return result;
    }

private:
    Display *m_display = nullptr;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    EventReader m_events;
};

double cpuMs(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray line = file.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime, fields 14 and 15 of the line (11 and 12 after the name).
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// One of the two programs, started and ready for its key.
class Program {
public:
    virtual ~Program()
    {
        // Asked to quit first, so that a profiler around it writes its data.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    virtual bool start() = 0;
    virtual KeySym key() const = 0;
    qint64 pid() const { return m_process.processId(); }

protected:
    QProcess m_process;
};

StandInSignIn *g_signIn = nullptr;

class OurProgram final : public Program {
public:
    bool start() override
    {
        QDir(m_config.path()).mkpath(QStringLiteral("brevilox"));
        QFile standard(m_config.filePath(QStringLiteral("brevilox/standard.json")));
        if (!standard.open(QIODevice::WriteOnly)) {
            return false;
        }
        standard.write(R"({"mac_setup_completed": true})");
        standard.close();
        if (!m_host.start()) {
            return false;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        environment.remove(QStringLiteral("BREVILOX_NO_STARTUP"));
        environment.remove(QStringLiteral("BREVILOX_CONFIG"));
        if (g_signIn) {
            g_signIn->configure(environment);
        }
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        // WRAP="perf record -g -o out.data" runs our program under a profiler.
        QStringList command = qEnvironmentVariable("WRAP").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        command << QStringLiteral(BREVILOX_BINARY);
        m_process.start(command.takeFirst(), command);
        if (!m_process.waitForStarted(5000) ||
            !QTest::qWaitFor([&] { return !m_host.registeredItems().isEmpty(); }, 10000)) {
            return false;
        }
        return !g_signIn || StandInSignIn::signIn(m_host);
    }
    KeySym key() const override { return XK_m; }

private:
    QTemporaryDir m_config;
    StatusNotifierHost m_host;
};

class BareProgram final : public Program {
public:
    BareProgram(int keycode, QSize size) : m_keycode(keycode), m_size(size) {}
    bool start() override
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(BREVILOX_PANEL_BASELINE),
                        {QString::number(m_keycode), QString::number(m_size.width()),
                         QString::number(m_size.height())});
        return m_process.waitForStarted(5000) &&
            QTest::qWaitFor([&] { return m_process.canReadLine() && m_process.readLine().startsWith("ready"); },
                            10000);
    }
    KeySym key() const override { return XK_n; }

private:
    int m_keycode;
    QSize m_size;
};

struct Figures {
    QList<double> mapped;
    QList<double> fill;    // the first report of drawing: the server's fill of the new window
    QList<double> painted; // the program's first paint on the screen
    QList<double> settled; // the last change within the settling time
};

void print(const char *what, const char *name, const Figures &figures)
{
    std::printf("| %s | %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |\n", what, name, percentile(figures.painted, 0),
                percentile(figures.painted, 0.5), percentile(figures.painted, 0.9), percentile(figures.settled, 0.5),
                percentile(figures.fill, 0.5), percentile(figures.mapped, 0.5));
}

constexpr double kSettleMs = 400;

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = qEnvironmentVariableIsSet("ROUNDS") ? qEnvironmentVariableIntValue("ROUNDS") : 30;
    const int cold = qEnvironmentVariableIsSet("COLD") ? qEnvironmentVariableIntValue("COLD") : 5;
    Server screen;
    if (!screen.open()) {
        std::fprintf(stderr, "no X display with DAMAGE\n");
        return 1;
    }
    const bool onButton = qEnvironmentVariable("FOCUS") == QLatin1String("button");
    const brevilox::test::Toolkit toolkit = qEnvironmentVariable("TOOLKIT") == QLatin1String("gtk")
        ? brevilox::test::Toolkit::Gtk
        : brevilox::test::Toolkit::Qt;
    std::unique_ptr<StandInSignIn> signIn;
    if (qEnvironmentVariableIntValue("SIGNED_IN")) {
        signIn = std::make_unique<StandInSignIn>();
        if (!signIn->start()) {
            std::fprintf(stderr, "no stand-in server\n");
            return 1;
        }
        g_signIn = signIn.get();
    }
    // EDITOR=mousepad: a real GTK editor instead of the tests' targets, the text opened as a file.
    const bool gtkEditor = qEnvironmentVariable("EDITOR") == QLatin1String("mousepad");
    std::unique_ptr<TargetAppProcess> target;
    QTemporaryFile editorFile;
    QProcess editor;
    QString targetWindow;
    if (gtkEditor) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("mousepad"));
        if (program.isEmpty() || onButton || !editorFile.open()) {
            std::fprintf(stderr, "EDITOR=mousepad needs mousepad installed, and no FOCUS=button\n");
            return 1;
        }
        editorFile.write("the quick brown fox jumps over the lazy dog");
        editorFile.flush();
        // No single-instance server: the process started is the one that shows the file.
        editor.start(program, {QStringLiteral("--disable-server"), editorFile.fileName()});
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                 QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                 QString::number(editor.processId())});
        search.waitForFinished(10000);
        targetWindow = QString::fromLatin1(search.readAllStandardOutput().split('\n').value(0).trimmed());
        if (targetWindow.isEmpty()) {
            std::fprintf(stderr, "mousepad showed no window\n");
            return 1;
        }
    } else {
        if (TargetAppProcess::program(toolkit).isEmpty()) {
            std::fprintf(stderr, "no %s target in this build\n", TargetAppProcess::name(toolkit));
            return 1;
        }
        target = std::make_unique<TargetAppProcess>(
            QStringList{"--focus", onButton ? "button" : "editor", "--text", "the quick brown fox jumps over the lazy dog"},
            toolkit);
        if (!target->isReady()) {
            std::fprintf(stderr, "no target application\n");
            return 1;
        }
        targetWindow = QString::number(target->windowId());
    }
    TargetAppProcess::run("xdotool", {"windowactivate", "--sync", targetWindow});
    QTest::qWait(300);
    if (!onButton) {
        TargetAppProcess::run("xdotool", {"key", "ctrl+a"});
        QTest::qWait(300);
    }

    // One show: the target focused again first, so that every show starts from the same place.
    auto cycle = [&](Program &program, Figures &figures, QRect *geometry = nullptr) {
        TargetAppProcess::run("xdotool", {"windowactivate", "--sync", targetWindow});
        QTest::qWait(150);
        screen.drain();
        QImage before = screen.grab(screen.bounds());
        const double start = nowMs();
        screen.chord(program.key(), true);
        const std::optional<Server::Shown> shown = screen.waitForShown(start, kSettleMs, std::move(before));
        if (!shown) {
            return false;
        }
        const std::optional<Server::Timing> timing = Server::timing(*shown);
        if (!timing) {
            std::fprintf(stderr, "a window was mapped but never painted within %.0f ms\n", kSettleMs);
            return false;
        }
        if (qEnvironmentVariableIsSet("VERBOSE")) {
            std::fprintf(stderr, "show: mapped %.2f, fill %.2f, first paint %.2f, last change %.2f ms (%lld reports, %lld reads)\n",
                         shown->mappedMs, timing->firstDamageMs, timing->paintedMs, timing->settledMs,
                         static_cast<long long>(shown->damageMs.size()), static_cast<long long>(shown->frames.size()));
        }
        figures.mapped << shown->mappedMs;
        figures.fill << timing->firstDamageMs;
        figures.painted << timing->paintedMs;
        figures.settled << timing->settledMs;
        if (const QString folder = qEnvironmentVariable("FRAMES"); !folder.isEmpty()) {
            static int show = 0;
            ++show;
            for (const Server::Frame &frame : shown->frames) {
                frame.pixels.save(
                    QStringLiteral("%1/show%2-%3ms.png").arg(folder).arg(show).arg(frame.answerMs, 0, 'f', 1));
            }
        }
        if (geometry) {
            *geometry = shown->geometry;
        }
        if (const QString shot = qEnvironmentVariable("SHOT"); !shot.isEmpty() && geometry) {
            QTest::qWait(500);
            screen.grab(shown->geometry).save(shot);
        }
        QTest::qWait(100);
        screen.chord(XK_Escape, false);
        return screen.waitForUnmap(shown->window);
    };

    // Our panel's size, from a first show of a program that is then left running for the warm rounds.
    auto ours = std::make_unique<OurProgram>();
    Figures oursCold, bareCold, oursWarm, bareWarm;
    QRect geometry;
    if (!ours->start()) {
        std::fprintf(stderr, "brevilox: no tray item\n");
        return 1;
    }
    QTest::qWait(1000);
    if (!cycle(*ours, oursCold, &geometry)) {
        std::fprintf(stderr, "brevilox: no panel shown and hidden\n");
        return 1;
    }
    const int bareKey = screen.keycode(XK_n);
    auto bare = std::make_unique<BareProgram>(bareKey, geometry.size());
    if (!bare->start()) {
        std::fprintf(stderr, "bare program did not start\n");
        return 1;
    }
    QTest::qWait(1000);
    if (!cycle(*bare, bareCold)) {
        std::fprintf(stderr, "bare program: no window shown and hidden\n");
        return 1;
    }

    const double loadBefore = loadAverage();
    const double oursCpuBefore = cpuMs(ours->pid());
    const double bareCpuBefore = cpuMs(bare->pid());
    for (int round = 0; round < rounds; ++round) {
        Program *first = round % 2 ? static_cast<Program *>(bare.get()) : ours.get();
        Program *second = round % 2 ? static_cast<Program *>(ours.get()) : bare.get();
        if (!cycle(*first, first == ours.get() ? oursWarm : bareWarm) ||
            !cycle(*second, second == ours.get() ? oursWarm : bareWarm)) {
            std::fprintf(stderr, "round %d: a window was not shown and hidden\n", round);
            return 1;
        }
    }
    const double oursCpu = (cpuMs(ours->pid()) - oursCpuBefore) / rounds;
    const double bareCpu = (cpuMs(bare->pid()) - bareCpuBefore) / rounds;
    ours.reset();
    bare.reset();

    for (int run = 1; run < cold; ++run) {
        for (const bool oursFirst : {run % 2 == 0, run % 2 != 0}) {
            std::unique_ptr<Program> program;
            if (oursFirst) {
                program = std::make_unique<OurProgram>();
            } else {
                program = std::make_unique<BareProgram>(bareKey, geometry.size());
            }
            if (!program->start()) {
                std::fprintf(stderr, "a fresh program did not start\n");
                return 1;
            }
            QTest::qWait(1000);
            if (!cycle(*program, oursFirst ? oursCold : bareCold)) {
                std::fprintf(stderr, "a fresh program showed no window\n");
                return 1;
            }
        }
    }

    std::printf("%s, focus on its %s, %s; panel %dx%d; %d warm rounds, %d cold starts each; "
                "load average %.1f before, %.1f after\n",
                gtkEditor ? "mousepad" : (toolkit == brevilox::test::Toolkit::Gtk ? "GTK target" : "Qt target"),
                onButton ? "button" : "selected editor text",
                signIn ? "signed in" : "signed out", geometry.width(), geometry.height(), rounds, cold, loadBefore,
                loadAverage());
    std::printf("| show | program | hotkey to first paint: min (ms) | p50 | p90 | to the last change: p50 | "
                "to the server's fill: p50 | to mapped: p50 |\n|---|---|---|---|---|---|---|---|\n");
    print("warm", "bare Qt window", bareWarm);
    print("warm", "brevilox", oursWarm);
    print("cold", "bare Qt window", bareCold);
    print("cold", "brevilox", oursCold);
    std::printf("first paint, ratio of p50: warm %.2fx (of min %.2fx), cold %.2fx (of min %.2fx)\n",
                percentile(oursWarm.painted, 0.5) / percentile(bareWarm.painted, 0.5),
                percentile(oursWarm.painted, 0) / percentile(bareWarm.painted, 0),
                percentile(oursCold.painted, 0.5) / percentile(bareCold.painted, 0.5),
                percentile(oursCold.painted, 0) / percentile(bareCold.painted, 0));
    std::printf("last change, ratio of p50: warm %.2fx, cold %.2fx\n",
                percentile(oursWarm.settled, 0.5) / percentile(bareWarm.settled, 0.5),
                percentile(oursCold.settled, 0.5) / percentile(bareCold.settled, 0.5));
    std::printf("CPU per warm show (all threads, 10 ms ticks over the rounds): brevilox %.1f ms, bare %.1f ms\n",
                oursCpu, bareCpu);
    editor.kill();
    editor.waitForFinished(2000);
    return 0;
}

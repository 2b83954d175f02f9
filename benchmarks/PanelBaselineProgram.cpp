// The yardstick of the panel's hotkey benchmark: a bare Qt window of the panel's size and kind
// (a frameless tool window kept on top, with an alpha channel), shown and activated when a global
// key grabbed on the root window is pressed, hidden by Escape. Its content is of the panel's kind,
// painted by the same toolkit: a background, a label and a focused line edit with text in it.
//
// Usage: PanelBaselineProgram <keycode> <width> <height>   (the key is taken with Ctrl+Alt)
// Prints "ready" once the key is grabbed.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPainter>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>

namespace {

class BareWindow final : public QWidget {
public:
    BareWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        auto *layout = new QVBoxLayout(this);
        layout->addStretch();
        layout->addWidget(new QLabel(QStringLiteral("Rewrite the selected text"), this));
        auto *edit = new QLineEdit(QStringLiteral("the quick brown fox jumps over the lazy dog"), this);
        layout->addWidget(edit);
        layout->addStretch();
        edit->setFocus();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xEF, 0xEF, 0xEF));
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            hide();
        }
    }
};

class HotkeyFilter final : public QAbstractNativeEventFilter {
public:
    HotkeyFilter(xcb_keycode_t keycode, QWidget &window) : m_keycode(keycode), m_window(window) {}

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS ||
            reinterpret_cast<const xcb_key_press_event_t *>(event)->detail != m_keycode) {
            return false;
        }
        m_window.show();
        m_window.activateWindow();
        return true;
    }

private:
    xcb_keycode_t m_keycode;
    QWidget &m_window;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: PanelBaselineProgram <keycode> <width> <height>\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const auto keycode = xcb_keycode_t(std::atoi(argv[1]));
    BareWindow window;
    window.setFixedSize(std::atoi(argv[2]), std::atoi(argv[3]));

    auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        std::fprintf(stderr, "PanelBaselineProgram needs X11\n");
        return 1;
    }
    xcb_connection_t *connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // With and without Caps Lock (Lock) and Num Lock (Mod2).
    for (const int locks : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)}) {
        xcb_grab_key(connection, 1, root, uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | locks), keycode,
                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    xcb_flush(connection);
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); // the grabs are in
    HotkeyFilter filter(keycode, window);
    app.installNativeEventFilter(&filter);
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

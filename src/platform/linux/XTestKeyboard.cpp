#include "platform/linux/XTestKeyboard.h"

#include "base/LogCategories.h"

#include "platform/linux/QtX11Connection.h"
#include "platform/linux/X11KeyMap.h"
#include "platform/linux/X11WindowInfo.h"
#include "platform/linux/XcbReply.h"

#include <QKeySequence>
#include <QList>
#include <QStringList>

#include <X11/keysym.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace brevilox {
namespace {


// The keys held right now: 256 bits, one per keycode.
std::optional<std::vector<uint8_t>> heldKeys(xcb_connection_t *c)
{
    XcbReply<xcb_query_keymap_reply_t> reply(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    if (!reply) {
        return std::nullopt;
    }
    return std::vector<uint8_t>(reply->keys, reply->keys + 32);
}

bool isHeld(const std::vector<uint8_t> &keys, xcb_keycode_t keycode)
{
    return keys[keycode / 8] & (1 << (keycode % 8));
}

// The server's core key mapping, read fresh: the layout can change at any time.
class KeyMapping {
public:
    explicit KeyMapping(xcb_connection_t *c)
    {
        const xcb_setup_t *setup = xcb_get_setup(c);
        m_first = setup->min_keycode;
        const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
        m_reply.reset(xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, m_first, count), nullptr));
    }

    // The keycode whose first keysym (the key's label) is `keysym`.
    std::optional<xcb_keycode_t> keycode(quint32 keysym) const
    {
        if (!m_reply || m_reply->keysyms_per_keycode == 0) {
            return std::nullopt;
        }
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(m_reply.get());
        const int length = xcb_get_keyboard_mapping_keysyms_length(m_reply.get());
        for (int i = 0; i < length; i += m_reply->keysyms_per_keycode) {
            if (syms[i] == keysym) {
                return xcb_keycode_t(m_first + i / m_reply->keysyms_per_keycode);
            }
        }
        return std::nullopt;
    }

private:
    uint8_t m_first = 0;
    XcbReply<xcb_get_keyboard_mapping_reply_t> m_reply;
};

void fakeKey(xcb_connection_t *c, bool press, xcb_keycode_t keycode)
{
    xcb_test_fake_input(c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

} // namespace

Qt::KeyboardModifiers XTestKeyboard::heldModifiers() const
{
    xcb_connection_t *c = QtX11Connection::connection();
    if (!c) {
        return {};
    }
    // Both asked at once: one wait on the server, not two.
    const xcb_query_keymap_cookie_t keymap = xcb_query_keymap(c);
    const xcb_get_modifier_mapping_cookie_t modifiers = xcb_get_modifier_mapping(c);
    const XcbReply<xcb_query_keymap_reply_t> held(xcb_query_keymap_reply(c, keymap, nullptr));
    XcbReply<xcb_get_modifier_mapping_reply_t> mapping(xcb_get_modifier_mapping_reply(c, modifiers, nullptr));
    if (!held || !mapping) {
        return {};
    }
    const std::optional<std::vector<uint8_t>> keys = std::vector<uint8_t>(held->keys, held->keys + 32);
    // Which modifier (Shift, Lock, Control, Mod1..Mod5) each held key is bound to.
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    quint32 state = 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            if (code != 0 && isHeld(*keys, code)) {
                state |= 1u << modifier;
            }
        }
    }
    return X11KeyMap::modifiersForState(state);
}

bool XTestKeyboard::isAnyKeyDown() const
{
    xcb_connection_t *c = QtX11Connection::connection();
    const std::optional<std::vector<uint8_t>> keys = c ? heldKeys(c) : std::nullopt;
    if (!keys) {
        return false;
    }
    for (uint8_t byte : *keys) {
        if (byte != 0) {
            return true;
        }
    }
    return false;
}

Keyboard::ClipboardChords XTestKeyboard::chordsForClass(const QString &wmClassPart)
{
    // Copy and paste on Ctrl+Shift+C / Ctrl+Shift+V by default.
    static const QStringList shifted = {
        QStringLiteral("konsole"), QStringLiteral("gnome-terminal"), QStringLiteral("gnome-terminal-server"),
        QStringLiteral("xfce4-terminal"), QStringLiteral("kitty"), QStringLiteral("alacritty"),
        QStringLiteral("tilix"), QStringLiteral("terminix"), QStringLiteral("terminator"), QStringLiteral("st"),
        QStringLiteral("wezterm"), QStringLiteral("lxterminal"), QStringLiteral("qterminal"),
        QStringLiteral("mate-terminal"), QStringLiteral("sakura"), QStringLiteral("guake"), QStringLiteral("tilda"),
        QStringLiteral("terminology"), QStringLiteral("yakuake"), QStringLiteral("roxterm"),
        QStringLiteral("cool-retro-term"),
    };
    // Nothing bound there: Ctrl+Shift+C reaches the program as ^C.
    static const QStringList untypable = {
        QStringLiteral("xterm"), QStringLiteral("uxterm"), QStringLiteral("rxvt"), QStringLiteral("urxvt"),
        QStringLiteral("mrxvt"), QStringLiteral("aterm"), QStringLiteral("eterm"),
    };
    // "org.wezfurlong.wezterm" names wezterm; "st-256color" names st, "rxvt-unicode" rxvt.
    QString name = wmClassPart.toLower();
    name = name.mid(name.lastIndexOf(u'.') + 1);
    const auto names = [&name](const QStringList &terminals) {
        return std::any_of(terminals.begin(), terminals.end(), [&name](const QString &terminal) {
            return name == terminal || name.startsWith(terminal + u'-');
        });
    };
    if (names(untypable)) {
        return ClipboardChords::Untypable;
    }
    if (names(shifted)) {
        return ClipboardChords::Shifted;
    }
    // A terminal we do not know: its keys are unknown too, so none is safe.
    if (name.contains(QLatin1String("terminal")) || name.endsWith(QLatin1String("term"))) {
        return ClipboardChords::Untypable;
    }
    return ClipboardChords::Standard;
}

Keyboard::ClipboardChords XTestKeyboard::clipboardChords() const
{
    xcb_connection_t *c = QtX11Connection::connection();
    const std::optional<xcb_window_t> window = c ? X11WindowInfo::activeWindow(c, QtX11Connection::root()) : std::nullopt;
    if (!window) {
        return ClipboardChords::Standard;
    }
    // WM_CLASS holds "instance\0Class\0"; the stricter answer of the two wins.
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, *window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!reply || reply->format != 8) {
        return ClipboardChords::Standard;
    }
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    ClipboardChords chords = ClipboardChords::Standard;
    for (const QByteArray &part : value.split('\0')) {
        if (part.isEmpty()) {
            continue;
        }
        const ClipboardChords partChords = chordsForClass(QString::fromLocal8Bit(part));
        if (partChords == ClipboardChords::Untypable) {
            return partChords;
        }
        if (partChords == ClipboardChords::Shifted) {
            chords = partChords;
        }
    }
    return chords;
}

bool XTestKeyboard::postKeyEvent(Qt::Key qtKey, Qt::KeyboardModifiers modifiers, bool keyDown)
{
    xcb_connection_t *c = QtX11Connection::connection();
    const std::optional<quint32> keysym = X11KeyMap::keysymForKey(qtKey);
    if (!c || !keysym) {
        qCDebug(lcPlatform) << "keyboard: key" << QKeySequence(qtKey).toString() << "not posted (no X connection or no keysym)";
        return false;
    }
    const KeyMapping mapping(c);
    const std::optional<xcb_keycode_t> key = mapping.keycode(*keysym);
    if (!key) {
        qCDebug(lcPlatform) << "keyboard: key" << QKeySequence(qtKey).toString() << "not posted, the layout has no such key";
        return false;
    }
    const bool shortcut = modifiers & Qt::ControlModifier;
    bool terminalShift = false;
    if (keyDown) {
        m_terminalChords.erase(qtKey);
        m_droppedChords.erase(qtKey);
        const ClipboardChords chords = shortcut ? clipboardChords() : ClipboardChords::Standard;
        if (chords == ClipboardChords::Untypable) {
            // The program in the terminal would get it as a control character, ^C as SIGINT.
            qCDebug(lcPlatform) << "keyboard: chord of key" << QKeySequence(qtKey).toString()
                                << "dropped, a terminal without clipboard keys has the focus";
            m_droppedChords.insert(qtKey);
            return false;
        }
        if (chords == ClipboardChords::Shifted && (qtKey == Qt::Key_C || qtKey == Qt::Key_V) &&
            !(modifiers & Qt::ShiftModifier)) {
            m_terminalChords.insert(qtKey);
            terminalShift = true;
            qCDebug(lcPlatform) << "keyboard: a terminal has the focus, Shift added to key" << QKeySequence(qtKey).toString();
        }
    } else {
        if (m_droppedChords.erase(qtKey) > 0) {
            return false;
        }
        terminalShift = m_terminalChords.erase(qtKey) > 0;
    }

    QList<quint32> held;
    if (shortcut) {
        held << XK_Control_L;
    }
    if ((modifiers & Qt::ShiftModifier) || terminalShift) {
        held << XK_Shift_L;
    }
    if (modifiers & Qt::AltModifier) {
        held << XK_Alt_L;
    }
    if (modifiers & Qt::MetaModifier) {
        held << XK_Super_L;
    }
    QList<xcb_keycode_t> modifierKeys;
    for (quint32 modifier : held) {
        if (const std::optional<xcb_keycode_t> code = mapping.keycode(modifier)) {
            modifierKeys << *code;
        }
    }

    if (keyDown) {
        for (xcb_keycode_t code : modifierKeys) {
            fakeKey(c, true, code);
        }
        fakeKey(c, true, *key);
        qCDebug(lcPlatform).nospace() << "keyboard: posted key " << QKeySequence(qtKey).toString() << " with " << modifierKeys.size()
                                      << " modifier(s)";
    } else {
        fakeKey(c, false, *key);
        for (auto it = modifierKeys.crbegin(); it != modifierKeys.crend(); ++it) {
            fakeKey(c, false, *it);
        }
    }
    xcb_flush(c);
    return true;
}

} // namespace brevilox

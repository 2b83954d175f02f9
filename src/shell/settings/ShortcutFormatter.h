#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <Qt>

#include <optional>

namespace brevilox {

// Turns a key press caught by the shortcut recorder into the parts of a shortcut: the modifier
// bits (control 0x1000, option 0x800, shift 0x200, command 0x100), the symbols of the stored
// display text ("⌃⌥M") and the name of the key. The stored display keeps those symbols; what a
// Linux user reads is readableText(): "Ctrl+Alt+M" ("Strg+Alt+M" in German).
class ShortcutFormatter {
public:
    static constexpr quint32 kControl = 0x1000;
    static constexpr quint32 kOption = 0x0800;
    static constexpr quint32 kShift = 0x0200;
    static constexpr quint32 kCommand = 0x0100;

    // Ctrl → control, Alt → option, Shift → shift, Super (Qt's Meta) → command; other modifiers
    // (keypad, group switch) are ignored. Direct on purpose: the input monitor's event flags set
    // control and command for Ctrl, which would store a Ctrl+Super chord.
    static quint32 shortcutModifiers(Qt::KeyboardModifiers modifiers);
    // One symbol per bit present, always in the order ⌃ ⌥ ⇧ ⌘; other bits are ignored.
    static QString modifierSymbols(quint32 modifiers);
    // The table's name for the key code; else the unmodified characters, trimmed and upper-cased;
    // else "#" and the key code.
    static QString keyName(quint16 keyCode, const std::optional<QString> &characters);
    // The display of a recorded chord: modifier symbols followed directly by the key name.
    static QString display(quint32 modifiers, quint16 keyCode, const std::optional<QString> &characters);
    // The stored display as a Linux user reads it: the leading modifier symbols become words
    // joined by "+" ("⌃⌥M" → "Ctrl+Alt+M", "⌥⌘Space" → "Alt+Super+Space"); Ctrl, Alt and Shift in
    // the words of the language Qt's own texts are in ("Strg+Alt+M" in German).
    static QString readableText(const QString &display);

    // Key code → name shown: the space bar, Return, Tab, the deletes, Escape, arrows, Home, End,
    // the page keys and F1 to F12.
    static const QHash<quint16, QString> &keyNames();
    // Keys that are modifiers themselves and can never be a shortcut's key.
    static const QSet<quint16> &modifierOnlyKeyCodes();
};

} // namespace brevilox

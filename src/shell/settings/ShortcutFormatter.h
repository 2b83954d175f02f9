#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <Qt>

#include <optional>

namespace brevilox {

// Turns a key press caught by the shortcut recorder into the parts of a shortcut: its modifiers,
// the symbols of the stored display text ("⌃⌥M") and the name of the key. The stored display keeps
// those symbols; what a Linux user reads is readableText(): "Ctrl+Alt+M"
// ("Strg+Alt+M" in German).
class ShortcutFormatter {
public:
    // Ctrl, Alt, Shift and Super (Qt's Meta); other modifiers (keypad, group switch) are dropped.
    static Qt::KeyboardModifiers shortcutModifiers(Qt::KeyboardModifiers modifiers);
    // One symbol per modifier present, always in the order ⌃ (Ctrl) ⌥ (Alt) ⇧ (Shift) ⌘ (Super);
    // other modifiers are ignored.
    static QString modifierSymbols(Qt::KeyboardModifiers modifiers);
    // The table's name for the key; else the unmodified characters, trimmed and upper-cased; else
    // "#" and the key's stored code.
    static QString keyName(Qt::Key key, const std::optional<QString> &characters);
    // The display of a recorded chord: modifier symbols followed directly by the key name.
    static QString display(Qt::KeyboardModifiers modifiers, Qt::Key key, const std::optional<QString> &characters);
    // The stored display as a Linux user reads it: the leading modifier symbols become words
    // joined by "+" ("⌃⌥M" → "Ctrl+Alt+M", "⌥⌘Space" → "Alt+Super+Space"); Ctrl, Alt and Shift in
    // the words of the language Qt's own texts are in ("Strg+Alt+M" in German).
    static QString readableText(const QString &display);

    // Key (a Qt::Key) → name shown: the space bar, Return, Tab, the deletes, Escape, arrows, Home,
    // End, the page keys and F1 to F12.
    static const QHash<int, QString> &keyNames();
    // Keys (Qt::Key) that are modifiers themselves and can never be a shortcut's key.
    static const QSet<int> &modifierOnlyKeys();
};

} // namespace brevilox

/*
 * Formats shortcuts in two forms. display() builds the stored compact form: modifier symbols in
 * kModifiers order, then the keyNames name, the typed characters, or '#' and the stored key code.
 * readableText() reads that form from the front, turning each leading symbol into a word and
 * keeping the rest as the key. kModifiers is the one table both directions share, so its row order
 * fixes the symbol order and its symbols are the only ones recognised.
 */
#include "shell/settings/ShortcutFormatter.h"

#include "shell/settings/ShortcutStore.h"

#include <QKeySequence>
#include <QStringList>

namespace brevilox {

namespace {

// One row per modifier: Qt's flag, the symbol written into the stored display, and the fallback
// word.
struct Modifier {
    Qt::KeyboardModifier modifier;
    QChar symbol;
    const char *word;
};

const Modifier kModifiers[] = {
    {Qt::ControlModifier, QChar(0x2303), "Ctrl"},
    {Qt::AltModifier, QChar(0x2325), "Alt"},
    {Qt::ShiftModifier, QChar(0x21E7), "Shift"},
    {Qt::MetaModifier, QChar(0x2318), "Super"},
};

// Ctrl, Alt and Shift as the desktop's language names them in shortcuts (Qt's own translation:
// "Strg" and "Umschalt" in German), so the shortcut reads like the hints around it. Linux desktops
// call the fourth key Super, where Qt would say Meta: that word stays ours.
QString wordOf(const Modifier &modifier)
{
    if (modifier.modifier == Qt::MetaModifier) {
        return QString::fromLatin1(modifier.word);
    }
    // Qt renders the modifier with A natively, e.g. "Ctrl+A": the last '+' is at 4, so left(4)
    // gives "Ctrl". With no '+', or one at the start, the table's word is used.
    const QString text =
        QKeySequence(QKeyCombination(modifier.modifier, Qt::Key_A)).toString(QKeySequence::NativeText);
    const qsizetype plus = text.lastIndexOf(QLatin1Char('+'));
    return plus > 0 ? text.left(plus) : QString::fromLatin1(modifier.word);
}

} // namespace

Qt::KeyboardModifiers ShortcutFormatter::shortcutModifiers(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
}

QString ShortcutFormatter::modifierSymbols(Qt::KeyboardModifiers modifiers)
{
    QString symbols;
    for (const Modifier &modifier : kModifiers) {
        if (modifiers.testFlag(modifier.modifier)) {
            symbols += modifier.symbol;
        }
    }
    return symbols;
}

QString ShortcutFormatter::keyName(Qt::Key key, const std::optional<QString> &characters)
{
    const auto named = keyNames().constFind(key);
    if (named != keyNames().constEnd()) {
        return *named;
    }
    // Absent, empty or whitespace-only characters fall through to the code form. A key in neither
    // table gives '#' followed by kUnknownKeyCode.
    const QString trimmed = characters.value_or(QString()).trimmed();
    if (!trimmed.isEmpty()) {
        return trimmed.toUpper();
    }
    return QStringLiteral("#%1").arg(ShortcutStore::keyCodeForKey(key));
}

QString ShortcutFormatter::display(Qt::KeyboardModifiers modifiers, Qt::Key key,
                                   const std::optional<QString> &characters)
{
    // Example: Ctrl and Alt with Key_M and characters "m" give "⌃⌥" + "M" = "⌃⌥M".
    return modifierSymbols(modifiers) + keyName(key, characters);
}

QString ShortcutFormatter::readableText(const QString &display)
{
    QStringList parts;
    qsizetype index = 0;
    // Stops at the first character that is not a modifier symbol. Everything from there on is the
    // key, so "⌘↑" reads as "Super" then key "↑", giving "Super+↑".
    for (; index < display.size(); ++index) {
        const Modifier *found = nullptr;
        for (const Modifier &modifier : kModifiers) {
            if (display.at(index) == modifier.symbol) {
                found = &modifier;
            }
        }
        if (!found) {
            break;
        }
        parts << wordOf(*found);
    }
    const QString key = display.mid(index);
    // A display of modifier symbols alone yields only words with no trailing '+'; an empty display
    // gives an empty string.
    if (!key.isEmpty()) {
        parts << key;
    }
    return parts.join(QLatin1Char('+'));
}

const QHash<int, QString> &ShortcutFormatter::keyNames()
{
    // Built once on first use and then shared. Function-local static initialisation is thread-safe
    // in C++.
    static const QHash<int, QString> names = {
        {Qt::Key_Space, QStringLiteral("Space")}, {Qt::Key_Return, QStringLiteral("↩")},
        {Qt::Key_Tab, QStringLiteral("⇥")},       {Qt::Key_Backspace, QStringLiteral("⌫")},
        {Qt::Key_Delete, QStringLiteral("⌦")},    {Qt::Key_Escape, QStringLiteral("⎋")},
        {Qt::Key_Left, QStringLiteral("←")},      {Qt::Key_Right, QStringLiteral("→")},
        {Qt::Key_Up, QStringLiteral("↑")},        {Qt::Key_Down, QStringLiteral("↓")},
        {Qt::Key_Home, QStringLiteral("↖")},      {Qt::Key_End, QStringLiteral("↘")},
        {Qt::Key_PageUp, QStringLiteral("⇞")},    {Qt::Key_PageDown, QStringLiteral("⇟")},
        {Qt::Key_F1, QStringLiteral("F1")},       {Qt::Key_F2, QStringLiteral("F2")},
        {Qt::Key_F3, QStringLiteral("F3")},       {Qt::Key_F4, QStringLiteral("F4")},
        {Qt::Key_F5, QStringLiteral("F5")},       {Qt::Key_F6, QStringLiteral("F6")},
        {Qt::Key_F7, QStringLiteral("F7")},       {Qt::Key_F8, QStringLiteral("F8")},
        {Qt::Key_F9, QStringLiteral("F9")},       {Qt::Key_F10, QStringLiteral("F10")},
        {Qt::Key_F11, QStringLiteral("F11")},     {Qt::Key_F12, QStringLiteral("F12")},
    };
    return names;
}

const QSet<int> &ShortcutFormatter::modifierOnlyKeys()
{
    // Caps Lock and AltGr are here although kModifiers has no symbol for them.
    static const QSet<int> keys = {Qt::Key_Super_L, Qt::Key_Super_R, Qt::Key_Shift, Qt::Key_Alt,
                                   Qt::Key_Control, Qt::Key_CapsLock, Qt::Key_Meta, Qt::Key_AltGr};
    return keys;
}

} // namespace brevilox

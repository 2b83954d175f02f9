#include "shell/settings/ShortcutFormatter.h"

#include <QKeySequence>
#include <QStringList>

namespace brevilox {

namespace {

struct Modifier {
    quint32 bit;
    QChar symbol;
    const char *word;
    Qt::KeyboardModifier qt; // NoModifier: the word is ours
};

const Modifier kModifiers[] = {
    {ShortcutFormatter::kControl, QChar(0x2303), "Ctrl", Qt::ControlModifier},
    {ShortcutFormatter::kOption, QChar(0x2325), "Alt", Qt::AltModifier},
    {ShortcutFormatter::kShift, QChar(0x21E7), "Shift", Qt::ShiftModifier},
    // Linux desktops call this key Super; Qt would say Meta.
    {ShortcutFormatter::kCommand, QChar(0x2318), "Super", Qt::NoModifier},
};

// Ctrl, Alt and Shift as the desktop's language names them in shortcuts (Qt's own translation:
// "Strg" and "Umschalt" in German), so the shortcut reads like the hints around it.
QString wordOf(const Modifier &modifier)
{
    if (modifier.qt == Qt::NoModifier) {
        return QString::fromLatin1(modifier.word);
    }
    const QString text = QKeySequence(QKeyCombination(modifier.qt, Qt::Key_A)).toString(QKeySequence::NativeText);
    const qsizetype plus = text.lastIndexOf(QLatin1Char('+'));
    return plus > 0 ? text.left(plus) : QString::fromLatin1(modifier.word);
}

} // namespace

quint32 ShortcutFormatter::shortcutModifiers(Qt::KeyboardModifiers modifiers)
{
    quint32 bits = 0;
    if (modifiers & Qt::ControlModifier) {
        bits |= kControl;
    }
    if (modifiers & Qt::AltModifier) {
        bits |= kOption;
    }
    if (modifiers & Qt::ShiftModifier) {
        bits |= kShift;
    }
    if (modifiers & Qt::MetaModifier) {
        bits |= kCommand;
    }
    return bits;
}

QString ShortcutFormatter::modifierSymbols(quint32 modifiers)
{
    QString symbols;
    for (const Modifier &modifier : kModifiers) {
        if (modifiers & modifier.bit) {
            symbols += modifier.symbol;
        }
    }
    return symbols;
}

QString ShortcutFormatter::keyName(quint16 keyCode, const std::optional<QString> &characters)
{
    const auto named = keyNames().constFind(keyCode);
    if (named != keyNames().constEnd()) {
        return *named;
    }
    const QString trimmed = characters.value_or(QString()).trimmed();
    if (!trimmed.isEmpty()) {
        return trimmed.toUpper();
    }
    return QStringLiteral("#%1").arg(keyCode);
}

QString ShortcutFormatter::display(quint32 modifiers, quint16 keyCode, const std::optional<QString> &characters)
{
    return modifierSymbols(modifiers) + keyName(keyCode, characters);
}

QString ShortcutFormatter::readableText(const QString &display)
{
    QStringList parts;
    qsizetype index = 0;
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
    if (!key.isEmpty()) {
        parts << key;
    }
    return parts.join(QLatin1Char('+'));
}

const QHash<quint16, QString> &ShortcutFormatter::keyNames()
{
    static const QHash<quint16, QString> names = {
        {49, QStringLiteral("Space")}, {36, QStringLiteral("↩")},  {48, QStringLiteral("⇥")},
        {51, QStringLiteral("⌫")},     {117, QStringLiteral("⌦")}, {53, QStringLiteral("⎋")},
        {123, QStringLiteral("←")},    {124, QStringLiteral("→")}, {126, QStringLiteral("↑")},
        {125, QStringLiteral("↓")},    {115, QStringLiteral("↖")}, {119, QStringLiteral("↘")},
        {116, QStringLiteral("⇞")},    {121, QStringLiteral("⇟")}, {122, QStringLiteral("F1")},
        {120, QStringLiteral("F2")},   {99, QStringLiteral("F3")}, {118, QStringLiteral("F4")},
        {96, QStringLiteral("F5")},    {97, QStringLiteral("F6")}, {98, QStringLiteral("F7")},
        {100, QStringLiteral("F8")},   {101, QStringLiteral("F9")}, {109, QStringLiteral("F10")},
        {103, QStringLiteral("F11")},  {111, QStringLiteral("F12")},
    };
    return names;
}

const QSet<quint16> &ShortcutFormatter::modifierOnlyKeyCodes()
{
    static const QSet<quint16> codes = {55, 54, 56, 60, 58, 61, 59, 62, 57, 63};
    return codes;
}

} // namespace brevilox

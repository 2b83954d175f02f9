/*
 * Converts a hotkey shortcut to and from the JSON bytes kept under kKey in a SettingsStore. Keys
 * go through kKeyCodes and modifiers through kModifierBits in both directions, so toJson output
 * reads back through fromJson with the same modifiers and display. Keys missing from the table do
 * not come back. The default shortcut is never written: save() removes the entry, and load()
 * returns the default when the entry is missing or does not parse.
 */
#include "shell/settings/ShortcutStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <utility>

namespace brevilox {

namespace {

// Every key the stored form names, with its code; a key Qt does not tell apart from its twin
// (the right Shift, Control and Alt) comes after the left one, which is what it is stored as.
constexpr std::pair<quint32, Qt::Key> kKeyCodes[] = {
    {0, Qt::Key_A}, {1, Qt::Key_S}, {2, Qt::Key_D}, {3, Qt::Key_F}, {4, Qt::Key_H}, {5, Qt::Key_G},
    {6, Qt::Key_Z}, {7, Qt::Key_X}, {8, Qt::Key_C}, {9, Qt::Key_V}, {11, Qt::Key_B}, {12, Qt::Key_Q},
    {13, Qt::Key_W}, {14, Qt::Key_E}, {15, Qt::Key_R}, {16, Qt::Key_Y}, {17, Qt::Key_T}, {18, Qt::Key_1},
    {19, Qt::Key_2}, {20, Qt::Key_3}, {21, Qt::Key_4}, {22, Qt::Key_6}, {23, Qt::Key_5}, {24, Qt::Key_Equal},
    {25, Qt::Key_9}, {26, Qt::Key_7}, {27, Qt::Key_Minus}, {28, Qt::Key_8}, {29, Qt::Key_0},
    {30, Qt::Key_BracketRight}, {31, Qt::Key_O}, {32, Qt::Key_U}, {33, Qt::Key_BracketLeft}, {34, Qt::Key_I},
    {35, Qt::Key_P}, {36, Qt::Key_Return}, {37, Qt::Key_L}, {38, Qt::Key_J}, {39, Qt::Key_Apostrophe},
    {40, Qt::Key_K}, {41, Qt::Key_Semicolon}, {42, Qt::Key_Backslash}, {43, Qt::Key_Comma}, {44, Qt::Key_Slash},
    {45, Qt::Key_N}, {46, Qt::Key_M}, {47, Qt::Key_Period}, {48, Qt::Key_Tab}, {49, Qt::Key_Space},
    {50, Qt::Key_QuoteLeft}, {51, Qt::Key_Backspace}, {53, Qt::Key_Escape},
    {54, Qt::Key_Super_R}, {55, Qt::Key_Super_L}, {56, Qt::Key_Shift}, {57, Qt::Key_CapsLock}, {58, Qt::Key_Alt},
    {59, Qt::Key_Control}, {60, Qt::Key_Shift}, {61, Qt::Key_Alt}, {62, Qt::Key_Control},
    {122, Qt::Key_F1}, {120, Qt::Key_F2}, {99, Qt::Key_F3}, {118, Qt::Key_F4}, {96, Qt::Key_F5}, {97, Qt::Key_F6},
    {98, Qt::Key_F7}, {100, Qt::Key_F8}, {101, Qt::Key_F9}, {109, Qt::Key_F10}, {103, Qt::Key_F11},
    {111, Qt::Key_F12},
    {115, Qt::Key_Home}, {116, Qt::Key_PageUp}, {117, Qt::Key_Delete}, {119, Qt::Key_End}, {121, Qt::Key_PageDown},
    {123, Qt::Key_Left}, {124, Qt::Key_Right}, {125, Qt::Key_Down}, {126, Qt::Key_Up},
};

// One bit per modifier in the stored number. Bits outside these four are ignored when read back.
constexpr std::pair<quint32, Qt::KeyboardModifier> kModifierBits[] = {
    {0x1000, Qt::ControlModifier},
    {0x0800, Qt::AltModifier},
    {0x0200, Qt::ShiftModifier},
    {0x0100, Qt::MetaModifier},
};

// A JSON number that is a whole value within 32 bits without sign.
std::optional<quint32> readUInt32(const QJsonValue &value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // Rejects NaN, infinities, negatives and fractions such as -1 or 3.5, and anything above 2^32
    // - 1. The value 4294967295 itself is accepted.
    if (!std::isfinite(number) || number < 0 || number > 4294967295.0 || std::trunc(number) != number) {
        return std::nullopt;
    }
    return static_cast<quint32>(number);
}

} // namespace

HotkeyManager::Shortcut ShortcutStore::load(const SettingsStore &store)
{
    const std::optional<QByteArray> data = store.dataValue(kKey);
    if (!data) {
        return defaultShortcut();
    }
    // A value that is present but malformed also yields the default instead of an error.
    return fromJson(*data).value_or(defaultShortcut());
}

void ShortcutStore::save(const HotkeyManager::Shortcut &shortcut, SettingsStore &store)
{
    // Saving the default clears the entry, so load() follows whatever defaultShortcut() returns
    // for a user who never changed it.
    if (shortcut == defaultShortcut()) {
        store.remove(kKey);
        return;
    }
    store.setData(kKey, toJson(shortcut));
}

QByteArray ShortcutStore::toJson(const HotkeyManager::Shortcut &shortcut)
{
    // Written by hand: QJsonObject would sort the keys, and stored values keep this order.
    QByteArray displayJson = QJsonDocument(QJsonArray{shortcut.display}).toJson(QJsonDocument::Compact);
    // A one-element array serialises as ["..."]. Dropping the first and last byte leaves the
    // string literal with its quotes and escapes, e.g. ["⌃⌥M"] becomes "⌃⌥M".
    displayJson = displayJson.mid(1, displayJson.size() - 2); // the quoted, escaped string alone
    // Example: Key_M with Ctrl and Alt gives {"keyCode":46,"modifiers":6144,"display":"⌃⌥M"},
    // since 0x1000 | 0x0800 = 6144.
    return QByteArray("{\"keyCode\":") + QByteArray::number(keyCodeForKey(shortcut.key)) + ",\"modifiers\":" +
           QByteArray::number(bitsForModifiers(shortcut.modifiers)) + ",\"display\":" + displayJson + "}";
}

std::optional<HotkeyManager::Shortcut> ShortcutStore::fromJson(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const std::optional<quint32> keyCode = readUInt32(object.value(QLatin1String("keyCode")));
    const std::optional<quint32> modifiers = readUInt32(object.value(QLatin1String("modifiers")));
    const QJsonValue display = object.value(QLatin1String("display"));
    // All three fields must be present with the right types, and extra fields are ignored. A
    // keyCode missing from the table still parses, as Qt::Key_unknown.
    if (!keyCode || !modifiers || !display.isString()) {
        return std::nullopt;
    }
    return HotkeyManager::Shortcut{keyForKeyCode(*keyCode), modifiersForBits(*modifiers), display.toString()};
}

quint32 ShortcutStore::keyCodeForKey(Qt::Key key)
{
    // Linear search where the first match wins, so Key_Shift is stored as 56, never 60.
    for (const auto &[code, tableKey] : kKeyCodes) {
        if (tableKey == key) {
            return code;
        }
    }
    return kUnknownKeyCode;
}

Qt::Key ShortcutStore::keyForKeyCode(quint32 keyCode)
{
    // Codes absent from the table give Qt::Key_unknown.
    for (const auto &[code, key] : kKeyCodes) {
        if (code == keyCode) {
            return key;
        }
    }
    return Qt::Key_unknown;
}

quint32 ShortcutStore::bitsForModifiers(Qt::KeyboardModifiers modifiers)
{
    quint32 bits = 0;
    for (const auto &[bit, modifier] : kModifierBits) {
        if (modifiers.testFlag(modifier)) {
            bits |= bit;
        }
    }
    return bits;
}

Qt::KeyboardModifiers ShortcutStore::modifiersForBits(quint32 bits)
{
    Qt::KeyboardModifiers modifiers;
    for (const auto &[bit, modifier] : kModifierBits) {
        // E.g. 0x1900 sets Ctrl, Alt and Meta; any other set bits are dropped.
        if (bits & bit) {
            modifiers |= modifier;
        }
    }
    return modifiers;
}

} // namespace brevilox

#include "capture/HotkeyManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace brevilox {

namespace {

// A JSON number that is a whole value within 32 bits without sign.
std::optional<quint32> readUInt32(const QJsonValue &value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < 0 || number > 4294967295.0 || std::trunc(number) != number) {
        return std::nullopt;
    }
    return static_cast<quint32>(number);
}

} // namespace

QByteArray HotkeyManager::Shortcut::toJson() const
{
    // Written by hand: QJsonObject would sort the keys, and stored values keep this order.
    QByteArray displayJson = QJsonDocument(QJsonArray{display}).toJson(QJsonDocument::Compact);
    displayJson = displayJson.mid(1, displayJson.size() - 2); // the quoted, escaped string alone
    return QByteArray("{\"keyCode\":") + QByteArray::number(keyCode) + ",\"modifiers\":" + QByteArray::number(modifiers) +
           ",\"display\":" + displayJson + "}";
}

std::optional<HotkeyManager::Shortcut> HotkeyManager::Shortcut::fromJson(const QByteArray &json)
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
    if (!keyCode || !modifiers || !display.isString()) {
        return std::nullopt;
    }
    return Shortcut{*keyCode, *modifiers, display.toString()};
}

HotkeyManager::HotkeyManager(HotkeyBackend &backend, std::function<void()> onPress)
    : m_backend(backend), m_onPress(std::move(onPress))
{
}

HotkeyManager::~HotkeyManager() { unregister(); }

void HotkeyManager::unregister()
{
    if (m_hotKeyRef) {
        m_backend.unregisterHotkey(*m_hotKeyRef);
    }
    if (m_pressConnection) {
        QObject::disconnect(m_pressConnection);
    }
    m_hotKeyRef.reset();
}

bool HotkeyManager::registerShortcut(const std::optional<Shortcut> &shortcut)
{
    unregister();
    // The connection goes before this manager does (destructor), so `this` stays valid.
    m_pressConnection = QObject::connect(&m_backend, &HotkeyBackend::pressed, [this] { handlePress(); });
    const Shortcut chosen = shortcut.value_or(Shortcut::defaultShortcut());
    m_hotKeyRef = m_backend.registerHotkey(chosen.keyCode, chosen.modifiers);
    return m_hotKeyRef.has_value();
}

void HotkeyManager::handlePress()
{
    // Any hot-key press of the backend is the shortcut's: it holds no other.
    if (m_onPress) {
        m_onPress();
    }
}

} // namespace brevilox

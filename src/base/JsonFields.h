#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace brevilox {

// Strict readers for the app's JSON records. A required field that is absent, null or of another
// type fails the record; an optional field that is absent or null is absent, and of another type
// fails the record. No coercion between numbers, bools and strings.
struct JsonFields {
    const QJsonObject &object;
    bool ok = true;

    QString requiredString(const QString &key)
    {
        const QJsonValue value = object.value(key);
        if (!value.isString()) {
            ok = false;
            return {};
        }
        return value.toString();
    }

    bool requiredBool(const QString &key)
    {
        const QJsonValue value = object.value(key);
        if (!value.isBool()) {
            ok = false;
            return false;
        }
        return value.toBool();
    }

    std::optional<QString> optionalString(const QString &key)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull()) {
            return std::nullopt;
        }
        if (!value.isString()) {
            ok = false;
            return std::nullopt;
        }
        return value.toString();
    }

    std::optional<bool> optionalBool(const QString &key)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull()) {
            return std::nullopt;
        }
        if (!value.isBool()) {
            ok = false;
            return std::nullopt;
        }
        return value.toBool();
    }

    // Each element decoded with `decode` (returning std::optional<T>); one failure fails all.
    template<typename T, typename Decode>
    std::optional<QList<T>> optionalList(const QString &key, Decode decode)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull()) {
            return std::nullopt;
        }
        return listOf<T>(value, decode);
    }

    template<typename T, typename Decode>
    QList<T> requiredList(const QString &key, Decode decode)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull()) {
            ok = false;
            return {};
        }
        return listOf<T>(value, decode).value_or(QList<T>());
    }

private:
    template<typename T, typename Decode>
    std::optional<QList<T>> listOf(const QJsonValue &value, Decode decode)
    {
        if (!value.isArray()) {
            ok = false;
            return std::nullopt;
        }
        QList<T> list;
        for (const QJsonValue &item : value.toArray()) {
            std::optional<T> element = decode(item);
            if (!element) {
                ok = false;
                return std::nullopt;
            }
            list.append(std::move(*element));
        }
        return list;
    }
};

} // namespace brevilox

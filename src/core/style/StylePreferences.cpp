/*
 * Converts the style preferences to and from JSON. Decoding reads all five keys through one
 * JsonFields and checks its ok flag once at the end, so any wrong type fails the whole value.
 * Encoding writes only the fields that are present. Before producing text, encoded() walks the
 * built JSON tree and refuses any string or object key that holds an unpaired UTF-16 surrogate.
 */
#include "core/style/StylePreferences.h"

#include "base/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brevilox {
namespace {

std::optional<QString> checkedString(const QJsonValue &value)
{
    // Element reader for "translate": returns absent for any element that is not a string.
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

QJsonArray optionsToJson(const QList<ModifierOption> &options)
{
    QJsonArray array;
    for (const ModifierOption &option : options) {
        array.append(option.toJson());
    }
    return array;
}

bool isWellFormed(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate followed by a low one is skipped as a pair. Any other surrogate fails,
        // such as a high one at the end of the text or a low one on its own.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            return false;
        }
    }
    return true;
}

bool isWellFormed(const QJsonValue &value)
{
    if (value.isString()) {
        return isWellFormed(value.toString());
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // Recurses into arrays and objects; numbers, booleans and null always count as well
        // formed.
        return std::all_of(array.begin(), array.end(), [](const QJsonValue &v) { return isWellFormed(v); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // Object keys are checked as well as values, since a key is also written as text.
            if (!isWellFormed(it.key()) || !isWellFormed(it.value())) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::optional<StylePreferences> StylePreferences::fromJson(const QJsonValue &json)
{
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    JsonFields fields{object};
    StylePreferences preferences;
    preferences.gender = fields.optionalString(QStringLiteral("gender"));
    preferences.tone = fields.optionalList<ModifierOption>(QStringLiteral("tone"), &ModifierOption::fromJson);
    preferences.format = fields.optionalList<ModifierOption>(QStringLiteral("format"), &ModifierOption::fromJson);
    preferences.recipient =
        fields.optionalList<ModifierOption>(QStringLiteral("recipient"), &ModifierOption::fromJson);
    preferences.translate = fields.optionalList<QString>(QStringLiteral("translate"), &checkedString);
    // The flag is checked once after all five reads, so a single bad key fails the value even when
    // the others decoded.
    if (!fields.ok) {
        return std::nullopt;
    }
    return preferences;
}

std::optional<StylePreferences> StylePreferences::fromJsonText(const QByteArray &utf8)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    // Invalid JSON and a top level that is not an object, such as an array, are both refused
    // before fromJson() is called.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return fromJson(document.object());
}

QJsonObject StylePreferences::toJson() const
{
    QJsonObject object;
    // Absent fields are left out, so absent and an empty list stay distinct after a round trip.
    if (gender) {
        object.insert(QStringLiteral("gender"), *gender);
    }
    if (tone) {
        object.insert(QStringLiteral("tone"), optionsToJson(*tone));
    }
    if (format) {
        object.insert(QStringLiteral("format"), optionsToJson(*format));
    }
    if (recipient) {
        object.insert(QStringLiteral("recipient"), optionsToJson(*recipient));
    }
    if (translate) {
        object.insert(QStringLiteral("translate"), QJsonArray::fromStringList(*translate));
    }
    return object;
}

std::optional<QByteArray> StylePreferences::encoded(QString *error) const
{
    const QJsonObject object = toJson();
    if (!isWellFormed(object)) {
        if (error) {
            *error = QStringLiteral("The data couldn’t be written because it isn’t in the correct format.");
        }
        return std::nullopt;
    }
    // Compact output has no indentation or newlines.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace brevilox

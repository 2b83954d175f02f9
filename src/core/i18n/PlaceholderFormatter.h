#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace brevilox {

// Fills the placeholders of a localised format with arguments — our own small formatter, so a
// translated text can never drive printf. Understood: "%@" (text), "%d" / "%i" / "%u" with the
// length modifiers l, ll, h, q (whole numbers), a zero flag and a width ("%02d"), positions
// ("%1$@", "%2$lld") and "%%". Placeholders without a position take the arguments in turn.
// An argument that is missing fills in as empty text; an unknown conversion is copied unchanged.
class PlaceholderFormatter {
public:
    static QString format(const QString &format, const QVariantList &arguments);

    // What a format expects, position by position: "1:@", "2:d", ... in position order, so that
    // "%@ %lld" and "%2$lld %1$@" have the same signature. Absent when two placeholders claim one
    // position with different kinds.
    static std::optional<QStringList> signature(const QString &format);
};

} // namespace brevilox

#pragma once

#include <QHashFunctions>
#include <QString>

namespace brevilox {

// Which wording the permission texts use for the system's accessibility settings. Decided once
// where needed and then held.
class AccessibilityPaneName {
public:
    enum class Value { accessibility, deviceControl };

    constexpr AccessibilityPaneName(Value value) : m_value(value) {} // NOLINT(google-explicit-constructor)

    // The wording of the running system: always `accessibility` on Linux.
    static AccessibilityPaneName current();

    Value value() const { return m_value; }
    bool operator==(const AccessibilityPaneName &) const = default;

    // The five permission texts, localized in the language in force.
    QString menuAllowAccessibility() const;
    QString wallPermissionDescription() const;
    QString setupAccessTitle() const;
    QString setupAccessDescription() const;
    QString setupAccessStep1() const;

private:
    QString text(const char *key) const;

    Value m_value;
};

inline size_t qHash(AccessibilityPaneName name, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(name.value()), seed);
}

} // namespace brevilox

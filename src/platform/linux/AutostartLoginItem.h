#pragma once

#include "platform/LoginItem.h"

#include <QString>
#include <QStringList>

namespace brevilox {

// Launch at login as an XDG autostart entry, "<config home>/autostart/brevilox.desktop". Switched
// on means the entry that takes effect (the user's, else one of the system's folders of the same
// name) exists and is neither hidden nor disabled. Switching on writes the user's entry
// atomically; switching off removes it, or, when a system-wide entry of the same name exists,
// writes a hidden one over it. Plain file work: the paths are given by the caller. There is no
// approval step.
class AutostartLoginItem final : public LoginItem {
public:
    static constexpr auto kFileName = "brevilox.desktop";

    // `configHome` is $XDG_CONFIG_HOME; `systemConfigDirs` the folders of $XDG_CONFIG_DIRS.
    AutostartLoginItem(QString executable, QString configHome, QStringList systemConfigDirs);
    // The folders from the environment, with their XDG defaults.
    static AutostartLoginItem forEnvironment(const QString &executable);

    bool isEnabled() const override;
    bool needsApproval() const override { return false; }
    void setEnabled(bool enabled) override;

    QString userEntryPath() const;
    // The entry that starts `executable` (nothing when its path cannot be quoted).
    static std::optional<QString> entryText(const QString &executable);

private:
    std::optional<QString> systemEntryPath() const;

    QString m_executable;
    QString m_configHome;
    QStringList m_systemConfigDirs;
};

} // namespace brevilox

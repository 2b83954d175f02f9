#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class QPushButton;

namespace brevilox {

class RemoteConfigManager;
class Workspace;

// The About tab: the application icon, name and version line, and five links (terms of service,
// privacy policy, contact, Instagram, website). The two document addresses are read from remote
// configuration at each press; its one fetch starts when the pane is first shown, so that the
// first press can already find the fetched address. Only https and mailto addresses are ever
// opened, and a mail address only with nothing in its query but a subject and a body.
class AboutPane final : public QWidget {
    Q_OBJECT
public:
    static inline const QString kContactAddress = QStringLiteral("mailto:hello@brevilox.com");
    static inline const QString kInstagramAddress = QStringLiteral("https://www.instagram.com/brevilox");
    static inline const QString kWebsiteAddress = QStringLiteral("https://brevilox.com");

    enum class Link { TermsOfService, PrivacyPolicy, Contact, Instagram, Website };

    // The version pair as configured at build time; an absent part shows as "?".
    AboutPane(Workspace &workspace, RemoteConfigManager &remoteConfig, std::optional<QString> shortVersion,
              std::optional<QString> buildNumber, QWidget *parent = nullptr);

    // "2.4 (61)", with "?" for an absent part.
    static QString versionDescription(const std::optional<QString> &shortVersion,
                                      const std::optional<QString> &buildNumber);
    // Opens `url` when its scheme is https or mailto (in any case); anything else does nothing. A
    // mailto address with any query item but "subject" and "body" (an attachment, a copy to
    // someone else) does nothing either.
    static bool openLink(Workspace &workspace, const std::optional<QUrl> &url);
    // The address a row opens at this moment (the document rows read remote configuration).
    std::optional<QUrl> address(Link link);

    QPushButton *linkButton(Link link) const { return m_links.value(int(link)); }
    QString versionLine() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Workspace &m_workspace;
    RemoteConfigManager &m_remoteConfig;
    QString m_version;
    QList<QPushButton *> m_links;
};

} // namespace brevilox

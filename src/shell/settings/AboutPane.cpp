/*
 * Builds the About pane once in the constructor: a clipped icon, the name, a selectable version
 * line and a framed list of flat link buttons. Each button works out its address only when
 * clicked, through address(). That reads remote configuration for the two document rows and fixed
 * constants for the rest, and openLink() then filters by scheme and mail query before handing the
 * address to Workspace. showEvent() starts the remote configuration fetch. Buttons are appended to
 * m_links in enum order, which is what lets linkButton() index it by the Link value.
 */
#include "shell/settings/AboutPane.h"

#include <QUrlQuery>

#include <algorithm>

#include "core/i18n/Localization.h"
#include "design/BXColor.h"
#include "design/BXImageLibrary.h"
#include "design/BXKeyboardFocus.h"
#include "design/BXLightPalette.h"
#include "platform/Workspace.h"
#include "shell/lifecycle/RemoteConfigManager.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevilox {

namespace {

// Compared against a scheme that has already been lower-cased.
const QStringList kAllowedSchemes{QStringLiteral("https"), QStringLiteral("mailto")};

QPixmap roundedIcon()
{
    // Drawn at twice its size: 72 logical pixels become 144 device pixels.
    constexpr int side = 72;
    constexpr qreal dpr = 2.0;
    const QImage image = BXImageLibrary::render(QStringLiteral("app-icon"), QSizeF(side, side), dpr);
    // The device pixel ratio of 2 makes the 144×144 pixmap lay out as 72×72, matching the label's
    // fixed size.
    QPixmap pixmap(int(side * dpr), int(side * dpr));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // The rounded clip, radius 16, cuts the corners off the square icon image.
    clip.addRoundedRect(QRectF(0, 0, side, side), 16, 16);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(0, 0, side, side), image);
    return pixmap;
}

} // namespace

AboutPane::AboutPane(Workspace &workspace, RemoteConfigManager &remoteConfig, std::optional<QString> shortVersion,
                     std::optional<QString> buildNumber, QWidget *parent)
    : QWidget(parent),
      m_workspace(workspace),
      m_remoteConfig(remoteConfig),
      m_version(versionDescription(shortVersion, buildNumber))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 28, 24, 16);
    layout->setSpacing(0);

    auto *icon = new QLabel(this);
    icon->setPixmap(roundedIcon());
    icon->setFixedSize(72, 72);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);

    auto *name = new QLabel(QStringLiteral("Brevilox"), this);
    QFont nameFont = name->font();
    nameFont.setPixelSize(18);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    QPalette namePalette; // only the roles set here; the rest from the window
    namePalette.setColor(QPalette::WindowText, BXColor::textPrimary().resolved(false));
    name->setPalette(namePalette);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addSpacing(4);

    auto *version = new QLabel(versionLine(), this);
    version->setObjectName(QStringLiteral("versionLine"));
    QFont versionFont = version->font();
    versionFont.setPixelSize(12);
    version->setFont(versionFont);
    QPalette versionPalette; // only the roles set here; the rest from the window
    // Read, not decoration: the secondary text colour (the design's grey is 2.2:1 on the window).
    versionPalette.setColor(QPalette::WindowText, BXColor::textSecondary().resolved(false));
    version->setPalette(versionPalette);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(version, 0, Qt::AlignHCenter);
    layout->addSpacing(24);

    auto *box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    auto *rows = new QVBoxLayout(box);
    rows->setSpacing(0);
    // Must list the rows in Link's order, because m_links is filled in this order and linkButton()
    // indexes it by int(link). Each second value goes through localized() for both the title and
    // the accessible name.
    const QList<std::pair<Link, QString>> titles{
        {Link::TermsOfService, QStringLiteral("Terms of service")},
        {Link::PrivacyPolicy, QStringLiteral("Privacy policy")},
        {Link::Contact, QStringLiteral("Contact us")},
        {Link::Instagram, QStringLiteral("Follow us on Instagram")},
        {Link::Website, QStringLiteral("mac.about.website")},
    };
    const QIcon arrow = BXImageLibrary::symbol(QStringLiteral("arrow.up.right.square"));
    for (const auto &[link, key] : titles) {
        auto *button = new QPushButton(box);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(32);
        // The title is a label inside, so the button has no text of its own to name it or to draw
        // Qt's focus frame around: it takes its name from the title and shows Tab's focus as a ring.
        button->setAccessibleName(localized(key));
        // Tab focus only: a mouse click does not take focus, so the ring appears only when the
        // keyboard moves focus.
        button->setFocusPolicy(Qt::TabFocus);
        button->setStyleSheet(QStringLiteral("QPushButton:focus { border: %1px solid %2; border-radius: 6px; }")
                                  .arg(int(BXKeyboardFocus::kRingWidth))
                                  .arg(BXColor::linkBlue().light().name()));
        auto *content = new QHBoxLayout(button);
        content->setContentsMargins(8, 0, 8, 0);
        auto *title = new QLabel(localized(key), button);
        // Both labels let clicks through, so the whole row presses the button.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *symbol = new QLabel(button);
        QPixmap tinted = QPixmap::fromImage(
            BXImageLibrary::renderTemplate(arrow, QSizeF(16, 16), BXColor::grey().resolved(false), 2.0));
        tinted.setDevicePixelRatio(2.0);
        symbol->setPixmap(tinted);
        symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
        content->addWidget(title);
        content->addStretch();
        content->addWidget(symbol);
        // The Link is captured by value. The address is resolved at each click, so a remote value
        // fetched later is used.
        connect(button, &QPushButton::clicked, this, [this, link = link] { openLink(m_workspace, address(link)); });
        BXLightPalette::holdOnStyled(*button, BXColor::white().light());
        rows->addWidget(button);
        m_links << button;
    }
    layout->addWidget(box);
    layout->addStretch();
}

QString AboutPane::versionDescription(const std::optional<QString> &shortVersion,
                                      const std::optional<QString> &buildNumber)
{
    // The two-argument arg() fills both placeholders in one pass, so a "%2" inside the version
    // text is not replaced. For example, "2.4" with no build number gives "2.4 (?)".
    return QStringLiteral("%1 (%2)").arg(shortVersion.value_or(QStringLiteral("?")),
                                         buildNumber.value_or(QStringLiteral("?")));
}

QString AboutPane::versionLine() const
{
    return localizedFormat(QStringLiteral("Version: %@"), m_version);
}

bool AboutPane::openLink(Workspace &workspace, const std::optional<QUrl> &url)
{
    // No address, or an invalid one, opens nothing.
    if (!url || !url->isValid()) {
        return false;
    }
    // Lower-cased so that "HTTPS:" or "MailTo:" match the allowed list.
    const QString scheme = url->scheme().toLower();
    if (!kAllowedSchemes.contains(scheme)) {
        return false;
    }
    // A mail client takes "attach" (a local file sent along), "cc", "bcc" and more from the
    // address: a link from remote configuration must not make one send anything but a message.
    if (scheme == QLatin1String("mailto") && url->hasQuery()) {
        // For example, "mailto:a@b?Subject=Hi" passes, matched in any case, while
        // "...?subject=Hi&cc=x" is refused. A present but empty query has no items and passes.
        const QList<std::pair<QString, QString>> items = QUrlQuery(*url).queryItems();
        const bool onlyMessage = std::ranges::all_of(items, [](const std::pair<QString, QString> &item) {
            return item.first.compare(QLatin1String("subject"), Qt::CaseInsensitive) == 0
                || item.first.compare(QLatin1String("body"), Qt::CaseInsensitive) == 0;
        });
        if (!onlyMessage) {
            return false;
        }
    }
    // The result reports only that the address passed the filters, not whether opening it worked.
    workspace.openUrl(*url);
    return true;
}

void AboutPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The run's one fetch starts when the pane is first seen, not at the first press, which would
    // always open the built-in address.
    m_remoteConfig.start();
}

std::optional<QUrl> AboutPane::address(Link link)
{
    QString text;
    switch (link) {
    case Link::TermsOfService:
        // The two document rows take whatever remote configuration holds at this moment.
        text = m_remoteConfig.value(RemoteConfigManager::kTermsOfServiceKey);
        break;
    case Link::PrivacyPolicy:
        text = m_remoteConfig.value(RemoteConfigManager::kPrivacyPolicyKey);
        break;
    case Link::Contact:
        text = kContactAddress;
        break;
    case Link::Instagram:
        text = kInstagramAddress;
        break;
    case Link::Website:
        text = kWebsiteAddress;
        break;
    }
    const QUrl url(text, QUrl::StrictMode);
    // The empty text is checked on its own, since isValid() alone does not reject an empty
    // address. StrictMode makes a malformed address invalid instead of being tolerated.
    if (text.isEmpty() || !url.isValid()) {
        return std::nullopt;
    }
    return url;
}

} // namespace brevilox

/*
 * Builds the sign-in page as one vertical column with equal stretches above and below, so its
 * content stays vertically centred, and keeps the wait row and the error line in step with the
 * given SetupSignIn. The constructor lays out the widgets, connects stateChanged to refresh(), and
 * then calls refresh() once so the first paint already shows the current state. A link in the
 * description reaches the desktop only after setupParts::isOpenableLink accepts it; any other link
 * is only logged.
 */
#include "setup/SetupLoginPage.h"

#include "core/i18n/Localization.h"
#include "base/LogCategories.h"
#include "design/BXColor.h"
#include "setup/SetupParts.h"
#include "setup/SetupSignIn.h"
#include "setup/SignInWaitRow.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace brevilox {

SetupLoginPage::SetupLoginPage(SetupSignIn &login, QWidget *parent) : QWidget(parent), m_login(login)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(setupParts::plainText(localized(QStringLiteral("🔑")), 40, this));
    layout->addWidget(setupParts::gap(14, this));
    layout->addWidget(setupParts::title(localized(QStringLiteral("Sign up or log in to get started")), this));
    layout->addWidget(setupParts::gap(10, this));
    m_description =
        setupParts::subtitle(setupParts::markdownToHtml(localized(QStringLiteral("login.description"))), true, this);
    // The rich-text subtitle does not open links itself, so every click arrives here and is
    // checked once more before anything opens.
    connect(m_description, &QLabel::linkActivated, this, [](const QString &link) {
        if (setupParts::isOpenableLink(link)) {
            QDesktopServices::openUrl(QUrl(link, QUrl::StrictMode));
        } else {
            qCInfo(lcSetup) << "A link of the sign-in description was not opened: only https and mailto open";
        }
    });
    layout->addWidget(setupParts::centred(m_description, this));
    layout->addWidget(setupParts::gap(22, this));
    m_wait = new SignInWaitRow(this);
    // Cancel only forwards to the sign-in; the row changes when the sign-in emits stateChanged and
    // refresh() runs.
    connect(m_wait, &SignInWaitRow::cancelRequested, this, [this] { m_login.cancel(); });
    layout->addWidget(m_wait);
    m_error = new QLabel(this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    QFont font = m_error->font();
    font.setPixelSize(12);
    m_error->setFont(font);
    layout->addWidget(m_error);
    layout->addStretch(1);
    // One handler for every state change: the error text and the wait row are always redrawn
    // together from the sign-in's current values.
    connect(&m_login, &SetupSignIn::stateChanged, this, &SetupLoginPage::refresh);
    refresh();
}

void SetupLoginPage::refresh()
{
    const QString message = m_login.errorMessage();
    // A single space keeps the line's height while there is no message.
    m_error->setText(message.isEmpty() ? QStringLiteral(" ") : message);
    QPalette palette; // only the roles set here; the rest from the window
    // With no message, the placeholder space is drawn transparent; a message is drawn in the light
    // variant of the error red.
    palette.setColor(QPalette::WindowText, message.isEmpty() ? QColor(Qt::transparent) : BXColor::errorRed().light());
    m_error->setPalette(palette);
    // The loading flag and the page address are read fresh on each refresh, so the row shows or
    // hides its controls with the flow.
    m_wait->setState(m_login.isLoading(), m_login.pageAddress());
}

} // namespace brevilox

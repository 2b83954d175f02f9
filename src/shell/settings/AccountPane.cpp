/*
 * Shows either a sign-in prompt or an account details panel, depending on whether the identity
 * service reports a signed-in user. redraw is the single place that decides: the constructor calls
 * it, and so does every change signal from the identity service and the settings store. After each
 * call exactly one of the two views exists, and both are built only when the state flips. A
 * background session refresh is tied to the details being in view. It starts when the details
 * appear on a visible pane or when the pane is shown, and it is cancelled on hide, on sign-out and
 * on destruction through the token kept in m_refresh.
 */
#include "shell/settings/AccountPane.h"

#include "core/auth/AuthService.h"
#include "core/i18n/Localization.h"
#include "core/store/UserDefaultsManager.h"
#include "core/auth/UserProfileManager.h"
#include "design/BXColor.h"
#include "design/BXLightPalette.h"
#include "shell/settings/SettingsSignInPrompt.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevilox {

namespace {

// A refresh nobody waits for: what it answers or throws is dropped.
QCoro::Task<> refreshDetached(std::function<QCoro::Task<>(CancellationToken)> refresh, CancellationToken token)
{
    try {
        // The function and token are by-value coroutine parameters, so they live in the coroutine
        // frame while it is suspended, apart from the pane that started it.
        co_await refresh(token);
    } catch (...) {
    }
}

} // namespace

AccountPane::AccountPane(Dependencies dependencies, QWidget *parent)
    : QWidget(parent), m_dependencies(std::move(dependencies))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without auto-fill, the Window role set below would not be painted behind the children.
    setAutoFillBackground(true);
    QPalette palette; // only the roles set here; the rest from the window
    palette.setColor(QPalette::Window, BXColor::white().light());
    setPalette(palette);

    AuthService &auth = m_dependencies.auth;
    UserDefaultsManager &defaults = m_dependencies.defaults;
    // All five signals go to redraw with this pane as context, so the connections end when the
    // pane is destroyed.
    connect(&auth, &AuthService::isAuthenticatedChanged, this, &AccountPane::redraw);
    connect(&auth, &AuthService::currentUserChanged, this, &AccountPane::redraw);
    connect(&defaults, &UserDefaultsManager::isLoggedInChanged, this, &AccountPane::redraw);
    connect(&defaults, &UserDefaultsManager::preferredLanguageChanged, this, &AccountPane::redraw);
    connect(&defaults, &UserDefaultsManager::stylePreferencesChanged, this, &AccountPane::redraw);
    // Builds the first view at once instead of waiting for a change signal.
    redraw();
}

AccountPane::~AccountPane()
{
    // Cancels the token the detached coroutine still holds, so the refresh ends even though the
    // pane is gone.
    cancelRefresh();
}

QString AccountPane::email(const AuthService &auth, const UserProfileManager &profiles)
{
    // A stored profile wins outright: with a profile whose email is "", the identity user's
    // address is never consulted.
    if (const std::optional<UserProfile> profile = profiles.userProfile()) {
        return profile->email;
    }
    // The identity user's address counts only when there is a current user and its optional email
    // is set.
    if (const std::optional<AuthService::User> user = auth.currentUser(); user && user->email) {
        return *user->email;
    }
    return {};
}

void AccountPane::redraw()
{
    const bool signedIn = m_dependencies.auth.isAuthenticated();
    if (!signedIn) {
        if (m_details) {
            // The refresh belongs to the details in view, so it is cancelled before they go.
            cancelRefresh();
            m_details->hide();
            m_details->deleteLater(); // the sign-out click may still be running
            // deleteLater leaves the QPointer set until the event loop runs, so it is cleared now
            // for the checks below and in showEvent.
            m_details = nullptr;
        }
        // The prompt is created once and kept across redraws while signed out.
        if (!m_prompt) {
            m_prompt = new SettingsSignInPrompt(localized(QStringLiteral("mac.account.signedOut")),
                                                m_dependencies.signIn, this);
            layout()->addWidget(m_prompt);
        }
        return;
    }
    if (m_prompt) {
        m_prompt->hide();
        m_prompt->deleteLater(); // the sign-in click may still be running
        m_prompt = nullptr;
    }
    // The details are built only on the switch to signed in; later redraws only update the e-mail
    // text.
    if (!m_details) {
        m_details = new QWidget(this);
        auto *outer = new QVBoxLayout(m_details);
        outer->setContentsMargins(24, 24, 24, 24);
        auto *header = new QLabel(localized(QStringLiteral("mac.account.section.account")), m_details);
        QFont headerFont = header->font();
        headerFont.setPixelSize(13);
        headerFont.setWeight(QFont::DemiBold);
        header->setFont(headerFont);
        outer->addWidget(header);

        auto *group = new QFrame(m_details);
        group->setObjectName(QStringLiteral("accountGroup"));
        group->setStyleSheet(QStringLiteral(
            "#accountGroup { background: rgba(0,0,0,8); border: 1px solid rgba(0,0,0,25); border-radius: 8px; }"));
        auto *rows = new QVBoxLayout(group);
        rows->setContentsMargins(12, 8, 12, 8);
        auto *emailRow = new QHBoxLayout;
        emailRow->addWidget(new QLabel(localized(QStringLiteral("mac.account.email")), group));
        emailRow->addStretch(1);
        m_email = new QLabel(group);
        m_email->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        emailRow->addWidget(m_email);
        rows->addLayout(emailRow);
        auto *line = new QFrame(group);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: rgba(0,0,0,25);"));
        rows->addWidget(line);
        auto *signOutRow = new QHBoxLayout;
        signOutRow->addStretch(1);
        m_signOut = new QPushButton(localized(QStringLiteral("mac.menu.signOut")), group);
        m_signOut->setMinimumWidth(m_signOut->sizeHint().width() + 24); // room around a long label
        // Any earlier failure line is hidden before a new sign-out starts; an empty signOut
        // callback makes the click only clear that line.
        connect(m_signOut, &QPushButton::clicked, this, [this] {
            if (m_failure) {
                m_failure->hide();
            }
            if (m_dependencies.signOut) {
                m_dependencies.signOut();
            }
        });
        signOutRow->addWidget(m_signOut);
        rows->addLayout(signOutRow);
        m_failure = new QLabel(group);
        m_failure->setWordWrap(true);
        m_failure->setAlignment(Qt::AlignRight);
        m_failure->hide();
        rows->addWidget(m_failure);
        BXLightPalette::holdOnStyled(*group, BXColor::white().light());
        outer->addWidget(group);
        outer->addStretch(1);
        layout()->addWidget(m_details);
        // Built while hidden, the details get their refresh from showEvent instead; showEvent's
        // m_refresh check keeps the two paths from starting a second one.
        if (isVisible()) {
            startRefresh(); // the details just came into view
        }
    }
    // Runs on every signed-in redraw, so profile or identity changes reach the label.
    m_email->setText(email(m_dependencies.auth, m_dependencies.profiles));
}

void AccountPane::showSignOutFailure(const QString &message)
{
    // m_failure is a child of the details, so it is null once signed-out details have been
    // deleted.
    if (!m_failure) {
        return;
    }
    m_failure->setText(message);
    m_failure->show();
}

void AccountPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A refresh already running for these details is left alone rather than restarted.
    if (m_details && !m_refresh) {
        startRefresh();
    }
}

void AccountPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Any refresh is cancelled once the pane leaves view; the next show starts a fresh one.
    cancelRefresh();
}

void AccountPane::startRefresh()
{
    // Any earlier refresh is cancelled first, so m_refresh holds at most one token.
    cancelRefresh();
    // Without a refresh function, m_refresh stays empty and showEvent will try again on the next
    // show.
    if (!m_dependencies.refreshSession) {
        return;
    }
    CancellationToken token;
    // The token handed to the coroutine is kept so that cancelRefresh can cancel it.
    m_refresh = token;
    refreshDetached(m_dependencies.refreshSession, token);
}

void AccountPane::cancelRefresh()
{
    // With nothing stored this does nothing; the reset lets showEvent start a new refresh later.
    if (m_refresh) {
        m_refresh->cancel();
        m_refresh.reset();
    }
}

} // namespace brevilox

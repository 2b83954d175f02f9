/*
 * Builds a centred wall: equal stretches above and below a column holding an emoji, a title, an
 * optional wrapped description and an optional primary button. The constructor does all the
 * layout, and the three static builders only choose the emoji, the texts, the title voice and the
 * button action from the view model. A click on the button runs the stored action. Return or Enter
 * anywhere in the window clicks the button, so both paths share one handler.
 */
#include "panel/PanelWallView.h"

#include "core/i18n/Localization.h"
#include "panel/PanelAlertLabel.h"
#include "panel/PanelViewModel.h"
#include "panel/PanelStyle.h"
#include "design/BXButton.h"

#include "design/BXEmojiText.h"

#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace brevilox {

PanelWallView::PanelWallView(Scheduler &scheduler, QString emoji, QString title, QString description,
                             std::optional<QString> buttonTitle, std::function<void()> action, QWidget *parent,
                             TitleVoice titleVoice)
    : QWidget(parent), m_emoji(std::move(emoji)), m_title(std::move(title)), m_description(std::move(description)),
      m_buttonTitle(std::move(buttonTitle)), m_action(std::move(action))
{
    auto *layout = new QVBoxLayout(this);
    // Only the sides get margins; vertical centring comes from the two stretches, not from
    // padding.
    layout->setContentsMargins(24, 0, 24, 0);
    layout->setSpacing(0);
    // This stretch and the one at the end both have factor 1, so the spare height splits evenly
    // and the content block stays in the middle.
    layout->addStretch(1);

    auto *emojiLabel = new QLabel(this);
    BXEmojiText::setLabelText(emojiLabel, m_emoji);
    emojiLabel->setFont(panelFont(28));
    emojiLabel->setAlignment(Qt::AlignHCenter);
    layout->addWidget(emojiLabel);
    layout->addSpacing(16);

    QLabel *titleLabel = nullptr;
    // Both branches yield a QLabel pointer, so the styling, alignment and wrapping below apply to
    // either voice.
    if (titleVoice == TitleVoice::Alert) {
        auto *alert = new PanelAlertLabel(this);
        alert->setMessage(m_title);
        titleLabel = alert;
    } else {
        titleLabel = new QLabel(this);
        BXEmojiText::setLabelText(titleLabel, m_title);
    }
    styleText(titleLabel, 14, QFont::DemiBold, BXColor::textPrimary());
    titleLabel->setAlignment(Qt::AlignHCenter);
    titleLabel->setWordWrap(true);
    layout->addWidget(titleLabel);

    // The label is built even for an empty description, so descriptionLabel() never returns null;
    // an empty one is hidden and never added to the layout.
    m_descriptionLabel = new QLabel(m_description, this);
    styleText(m_descriptionLabel, 12, QFont::Normal, BXColor::textSecondary());
    m_descriptionLabel->setAlignment(Qt::AlignHCenter);
    m_descriptionLabel->setWordWrap(true);
    // These margins add to the layout's own 24 on each side, so the description wraps 48 pixels
    // narrower than the title.
    m_descriptionLabel->setContentsMargins(24, 0, 24, 0);
    // Always as tall as all its lines: the policy keeps word wrap's height-for-width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    m_descriptionLabel->setSizePolicy(policy);
    if (!m_description.isEmpty()) {
        layout->addSpacing(8);
        layout->addWidget(m_descriptionLabel);
    } else {
        m_descriptionLabel->hide();
    }

    if (m_buttonTitle) {
        layout->addSpacing(20);
        // The lambda reads m_action at click time, so an empty std::function makes the button do
        // nothing instead of throwing.
        m_button = new BXButton(scheduler, BXButtonContent{*m_buttonTitle, [this] {
                                                               if (m_action) {
                                                                   m_action();
                                                               }
                                                           }, {}},
                                BXButtonType::Primary, this);
        m_button->setTextStyle(BXTextStyle::BodyM);
        m_button->setTextWeight(BXTextWeight::Medium);
        layout->addWidget(m_button, 0, Qt::AlignHCenter);
        // Each shortcut is a child of the button, so it is deleted with it. With the window
        // context, Return fires from any widget in the window, not only from the focused button.
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
            auto *shortcut = new QShortcut(QKeySequence(key), m_button);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, m_button, &QAbstractButton::click);
        }
    }
    layout->addStretch(1);
}

PanelWallView *PanelWallView::empty(PanelViewModel &viewModel, Scheduler &scheduler)
{
    // A refusal wins over the ordinary empty wall. It shows no description and no button, and its
    // title uses the Alert voice.
    if (const std::optional<QString> refusal = viewModel.refusalMessage()) {
        return new PanelWallView(scheduler, QStringLiteral("🔒"), *refusal, QString(), std::nullopt, [] {}, nullptr,
                                 TitleVoice::Alert);
    }
    return new PanelWallView(scheduler, QStringLiteral("🍃"), localized(QStringLiteral("keyboard.empty.title")),
                             localizedFormat(QStringLiteral("mac.wall.empty.description"), viewModel.shortcutDisplay()),
                             std::nullopt, [] {});
}

PanelWallView *PanelWallView::needPermission(PanelViewModel &viewModel, Scheduler &scheduler,
                                             std::function<void()> requestAccess)
{
    // Only a raw pointer is captured, so the view model must outlive this wall's button.
    PanelViewModel *model = &viewModel;
    return new PanelWallView(scheduler, QStringLiteral("🔐"), localized(QStringLiteral("mac.wall.permission.title")),
                             viewModel.paneName().wallPermissionDescription(),
                             localized(QStringLiteral("mac.wall.permission.button")),
                             [model, requestAccess = std::move(requestAccess)] {
                                 // The panel does not wait for the user's answer.
                                 if (requestAccess) {
                                     requestAccess();
                                 }
                                 // The panel closes even when no access callback was given.
                                 model->closePanel();
                             });
}

PanelWallView *PanelWallView::needLogin(PanelViewModel &viewModel, Scheduler &scheduler)
{
    PanelViewModel *model = &viewModel;
    return new PanelWallView(scheduler, QStringLiteral("🫥"), localized(QStringLiteral("keyboard.login.title")),
                             // Without an identity service the wall says why sign-in cannot work
                             // and where to configure it, rather than ask for an account.
                             localized(viewModel.isSignInConfigured() ? QStringLiteral("keyboard.login.description")
                                                                      : QStringLiteral("mac.login.notConfigured")),
                             localized(QStringLiteral("keyboard.login.button")), [model] {
                                 // The panel closes before the sign-in request is made, in that
                                 // order.
                                 model->closePanel();
                                 model->requestLogin();
                             });
}

} // namespace brevilox

/*
 * Builds the permission page as one column between two stretches: icon, title, description, a
 * fixed-width list of four numbered steps, the two pill buttons and the not-yet line. The page
 * keeps no check state of its own. Check clicks go to the model, and every checkChanged from the
 * model runs refresh, which restyles the Check button and the line from the model's phase and
 * showsNotYet. The constructor calls refresh once, so the first look already matches the model.
 */
#include "setup/SetupAccessibilityPage.h"

#include "core/i18n/Localization.h"
#include "design/BXColor.h"
#include "setup/SetupModel.h"
#include "setup/SetupParts.h"
#include "setup/SetupPillButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brevilox {

SetupAccessibilityPage::SetupAccessibilityPage(SetupModel &model, Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), m_model(model), m_scheduler(scheduler)
{
    // The pane's wording supplies the title, the description and the first step; the other steps
    // are localized strings.
    const AccessibilityPaneName &pane = model.env().paneName;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(setupParts::symbolLabel(QStringLiteral("accessibility"), 34, BXColor::linkBlue().resolved(false), this));
    layout->addWidget(setupParts::gap(14, this));
    layout->addWidget(setupParts::title(pane.setupAccessTitle(), this));
    layout->addWidget(setupParts::gap(8, this));
    layout->addWidget(setupParts::centred(setupParts::subtitle(pane.setupAccessDescription(), false, this)));
    layout->addWidget(setupParts::gap(20, this));

    auto *steps = new QWidget(this);
    // The fixed width gives the numbered rows one common width, which setupParts::centred then
    // places in the middle.
    steps->setFixedWidth(360);
    auto *stepList = new QVBoxLayout(steps);
    stepList->setContentsMargins(0, 0, 0, 0);
    stepList->setSpacing(10);
    stepList->addWidget(setupParts::numberedRow(1, pane.setupAccessStep1(), steps));
    stepList->addWidget(setupParts::numberedRow(2, localized(QStringLiteral("mac.setup.access.step2")), steps));
    stepList->addWidget(setupParts::numberedRow(3, localized(QStringLiteral("mac.setup.access.step3")), steps));
    // Qt applications join the accessibility bus only when they start with the switch on.
    stepList->addWidget(setupParts::numberedRow(4, localized(QStringLiteral("mac.setup.access.step4")), steps));
    layout->addWidget(setupParts::centred(steps, this)); // a row, not an alignment: see the welcome page
    layout->addWidget(setupParts::gap(22, this));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_openSettings = new SetupPillButton(SetupPillButton::Kind::Secondary,
                                         localized(QStringLiteral("mac.wall.permission.button")), this);
    // Its text starts empty here, and refresh sets it for the current phase.
    m_check = new SetupPillButton(SetupPillButton::Kind::Primary, QString(), this);
    buttons->addWidget(m_openSettings);
    buttons->addWidget(m_check);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(setupParts::gap(10, this));

    m_notYet = new QLabel(localized(QStringLiteral("mac.setup.access.notYet")), this);
    m_notYet->setTextFormat(Qt::PlainText);
    m_notYet->setWordWrap(true);
    m_notYet->setAlignment(Qt::AlignCenter);
    QFont font = m_notYet->font();
    font.setPixelSize(12);
    m_notYet->setFont(font);
    layout->addWidget(m_notYet);
    layout->addStretch(1);

    connect(m_openSettings, &QAbstractButton::clicked, this, [this] {
        // The effect is optional in the environment; when it is unset, the button does nothing.
        if (m_model.env().openAccessibilitySettings) {
            m_model.env().openAccessibilitySettings();
        }
    });
    connect(m_check, &QAbstractButton::clicked, this, [this] { m_model.checkAccess(); });
    connect(&m_model, &SetupModel::checkChanged, this, &SetupAccessibilityPage::refresh);
    refresh();
}

void SetupAccessibilityPage::refresh()
{
    using Phase = SetupAccessCheck::Phase;
    const SetupAccessCheck &check = m_model.check();
    // Each case sets the text, image, busy state, enabled state and click handling in full, so any
    // phase can follow any other without leftovers.
    switch (check.phase) {
    case Phase::Idle:
        m_check->setText(localized(QStringLiteral("mac.setup.access.check")));
        m_check->setLeadingImage({}, {});
        m_check->setBusy(false, &m_scheduler);
        m_check->setEnabled(true);
        m_check->setIgnoresClicks(false);
        break;
    case Phase::Checking:
        m_check->setText(localized(QStringLiteral("mac.setup.access.checking")));
        m_check->setLeadingImage({}, {});
        m_check->setEnabled(false);
        m_check->setBusy(true, &m_scheduler);
        m_check->setIgnoresClicks(false);
        break;
    case Phase::Checked:
        m_check->setText(localized(QStringLiteral("mac.setup.access.checked")));
        m_check->setBusy(false, &m_scheduler);
        m_check->setLeadingImage(setupParts::symbol(QStringLiteral("checkmark"), 11, BXColor::white().resolved(false)),
                                 QSizeF(11, 11));
        m_check->setEnabled(true);
        // A checked button stays enabled but ignores clicks, so a press cannot start another
        // check.
        m_check->setIgnoresClicks(true);
        break;
    }
    m_check->setAccessibleName(m_check->text());
    // The text width differs between phases, so the layout is asked to size the button again.
    m_check->updateGeometry();
    m_showsNotYet = check.showsNotYet;
    QColor color = BXColor::textSecondary().resolved(false);
    // The line is hidden by a fully transparent colour rather than hide(), so it keeps its space
    // and the page does not shift.
    color.setAlphaF(m_showsNotYet ? color.alphaF() : 0.0);
    QPalette palette; // only the roles set here; the rest from the window
    palette.setColor(QPalette::WindowText, color);
    m_notYet->setPalette(palette);
    // While the line is invisible its accessible name is cleared, so screen readers do not
    // announce the hidden text.
    m_notYet->setAccessibleName(m_showsNotYet ? m_notYet->text() : QString());
}

} // namespace brevilox

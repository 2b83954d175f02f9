/*
 * Builds the set-up window's content once and afterwards swaps only the page and the footer
 * buttons. The model's pageChanged drives showPage, which updates the dots and progress, replaces
 * the scroll area holding the page and rebuilds the footer. Check and sign-in state changes only
 * re-enable the existing buttons and set their busy state, through refreshFooter. Return and Enter
 * are window shortcuts routed to pressReturn. An application-wide focusChanged watch notices when
 * a focused control in the view vanished or was disabled, and queues restoreFocus, which moves the
 * focus to mainControl after the rebuild.
 */
#include "setup/SetupRootView.h"

#include "core/i18n/Localization.h"
#include "design/BXColor.h"
#include "design/BXImageLibrary.h"
#include "setup/SetupAccessibilityPage.h"
#include "setup/SetupFlow.h"
#include "setup/SetupHighlightDemo.h"
#include "setup/SetupLoginPage.h"
#include "setup/SetupModel.h"
#include "setup/SetupPages.h"
#include "setup/SetupParts.h"
#include "setup/SetupPillButton.h"
#include "setup/SetupProgressBar.h"
#include "setup/SetupStepDots.h"
#include "setup/SetupTrayPicture.h"
#include "setup/SignInWaitRow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPushButton>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace brevilox {

namespace {

// Counts the current page as done: with kSetupPageCount 8, index 0 gives 0.125 and index 7 gives
// 1.0.
double progressFor(SetupPage page)
{
    return (int(page) + 1) / double(kSetupPageCount);
}

} // namespace

SetupRootView::SetupRootView(SetupModel &model, Scheduler &scheduler, Options options, QWidget *parent)
    : QWidget(parent), m_model(model), m_scheduler(scheduler), m_options(std::move(options))
{
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette palette; // only the roles set here; the rest from the window
    palette.setColor(QPalette::Window, BXColor::fillOnAccent().resolved(false));
    palette.setColor(QPalette::WindowText, BXColor::textPrimary().resolved(false));
    setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    header->setFixedHeight(m_options.titleBarHeight);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    m_dots = new SetupStepDots(SetupFlow::dots(model.page()), header);
    headerLayout->addWidget(m_dots, 0, Qt::AlignCenter);
    layout->addWidget(header);

    m_progress = new SetupProgressBar(progressFor(model.page()), this);
    layout->addWidget(m_progress);

    auto *pageHost = new QWidget(this);
    m_pageArea = new QVBoxLayout(pageHost);
    m_pageArea->setContentsMargins(40, 0, 40, 8);
    m_pageArea->setSpacing(0);
    // Only the page host stretches. The header, the bar, the divider and the 56 px footer keep
    // fixed heights inside the fixed window size.
    layout->addWidget(pageHost, 1);

    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette; // only the roles set here; the rest from the window
    dividerPalette.setColor(QPalette::Window, BXColor::fillTertiary().resolved(false));
    divider->setPalette(dividerPalette);
    layout->addWidget(divider);

    auto *footer = new QWidget(this);
    footer->setFixedHeight(56);
    m_footer = new QHBoxLayout(footer);
    m_footer->setContentsMargins(20, 0, 20, 0);
    m_footer->setSpacing(8);
    layout->addWidget(footer);

    // These are window-wide shortcuts, so Return reaches pressReturn whichever child holds the
    // focus.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &SetupRootView::pressReturn);
    }
    // A page change rebuilds the page and the footer. Check and sign-in state changes only update
    // the footer buttons already there.
    connect(&m_model, &SetupModel::pageChanged, this, &SetupRootView::showPage);
    connect(&m_model, &SetupModel::checkChanged, this, &SetupRootView::refreshFooter);
    connect(&m_model.login(), &SetupSignIn::stateChanged, this, &SetupRootView::refreshFooter);
    connect(qApp, &QApplication::focusChanged, this, &SetupRootView::focusChanged);
    // Builds the first page and footer by the same path as every later change.
    showPage(model.page());
}

SetupRootView::~SetupRootView()
{
    // The children that go after this part of the object may still move the application's focus.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

QWidget *SetupRootView::mainControl() const
{
    QWidget *control = nullptr;
    switch (m_model.page()) {
    case SetupPage::Login:
        if (m_google && m_google->isEnabled()) {
            control = m_google;
        } else if (auto *page = qobject_cast<SetupLoginPage *>(m_page.data()); page && page->waitRow()) {
            control = page->waitRow()->cancelButton();
        }
        break;
    case SetupPage::Accessibility:
        if (auto *page = qobject_cast<SetupAccessibilityPage *>(m_page.data())) {
            control = page->openSettingsButton();
        }
        break;
    default:
        control = m_primary;
        break;
    }
    // A control is offered only when it exists and is enabled. refreshFooter disables the Google
    // button while any sign-in runs, so the wait row's cancel control is tried then.
    if (!control || !control->isEnabled()) {
        return nullptr;
    }
    // Hidden on purpose (a sign-in row while nothing waits) is no place for the focus.
    for (const QWidget *widget = control; widget && widget != this; widget = widget->parentWidget()) {
        // isHidden together with WA_WState_ExplicitShowHide means hide() was called. A widget
        // merely not shown yet, because its window is hidden, still counts.
        if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            return nullptr;
        }
    }
    return control;
}

void SetupRootView::focusChanged(QWidget *old, QWidget *now)
{
    // Qt moved the focus because the control that had it went or was disabled; a Tab or a click
    // leaves the old control as it was.
    if (old && isAncestorOf(old) && (!old->isVisible() || !old->isEnabled()) && !m_restoreQueued) {
        m_restoreQueued = true;
        // Once the page, the footer and the sign-in row have all followed the change.
        QMetaObject::invokeMethod(this, &SetupRootView::restoreFocus, Qt::QueuedConnection);
    }
    // Every focus move inside the page scrolls the new widget into view with 8 px of room above
    // and below.
    if (now && m_pageScroll && m_pageScroll->widget() && m_pageScroll->widget()->isAncestorOf(now)) {
        m_pageScroll->ensureWidgetVisible(now, 0, 8);
    }
}

void SetupRootView::restoreFocus()
{
    // Cleared first, so a later change can queue a new restore.
    m_restoreQueued = false;
    QWidget *top = window();
    QWidget *focused = top->focusWidget();
    // Wherever the focus chain put it (the next control, or the close button), it goes to the
    // control the page is about.
    if (QWidget *control = mainControl()) {
        control->setFocus(Qt::OtherFocusReason);
        if (m_pageScroll && m_pageScroll->widget() && m_pageScroll->widget()->isAncestorOf(control)) {
            // The layout is activated so that a control shown a moment ago has its real geometry
            // before the scroll area measures it.
            m_pageScroll->widget()->layout()->activate();
            m_pageScroll->ensureWidgetVisible(control, 0, 8);
        }
    } else if (focused && focused != top && !(isAncestorOf(focused) && focused->isVisible() && focused->isEnabled())) {
        // Nothing to take it now (a sign-in just started): the window holds it, never the close
        // button; the next change brings it to the page's control.
        top->setFocus(Qt::OtherFocusReason);
    }
}

void SetupRootView::pressReturn()
{
    // A button the user reached with Tab takes Return itself; otherwise Return is the primary's.
    if (auto *focused = qobject_cast<SetupPillButton *>(QApplication::focusWidget());
        focused && isAncestorOf(focused) && focused->isVisible()) {
        // A focused button that ignores clicks swallows Return instead of passing it to the
        // primary.
        if (!focused->ignoresClicks()) {
            focused->click();
        }
        return;
    }
    // Falls to the primary only when no visible pill button of this view holds the focus. On the
    // sign-in page there is no primary, so Return then does nothing.
    if (m_primary && m_primary->isEnabled() && !m_primary->ignoresClicks()) {
        m_primary->click();
    }
}

void SetupRootView::showPage(SetupPage page)
{
    m_dots->setDots(SetupFlow::dots(page));
    m_progress->setProgress(progressFor(page));
    if (m_pageScroll) {
        // The old scroll area leaves the layout before its deferred deletion, so the new one gets
        // the space at once.
        m_pageArea->removeWidget(m_pageScroll);
        m_pageScroll->hide(); // stops a demonstration's frames at once
        m_pageScroll->deleteLater();
    }
    m_page = makePage(page);
    // The window keeps its size; a page that needs more height than it has (longer texts in some
    // languages) scrolls instead of squeezing its rows, so no line is ever cut.
    m_pageScroll = new QScrollArea(this);
    m_pageScroll->setFrameShape(QFrame::NoFrame);
    // The scroll area never takes focus itself, so Tab goes straight to the page's controls.
    m_pageScroll->setFocusPolicy(Qt::NoFocus);
    m_pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Resizable with no horizontal bar: the page is as wide as the viewport, so its texts wrap and
    // only vertical scrolling is left.
    m_pageScroll->setWidgetResizable(true);
    // Both backgrounds stay unfilled so the window's palette colour shows through.
    m_pageScroll->viewport()->setAutoFillBackground(false);
    m_pageScroll->setWidget(m_page);
    m_page->setAutoFillBackground(false);
    m_pageArea->addWidget(m_pageScroll, 1);
    m_pageScroll->show();
    buildFooter(page);
}

QWidget *SetupRootView::makePage(SetupPage page)
{
    switch (page) {
    case SetupPage::Welcome: return setupPages::welcome(this);
    case SetupPage::Login: return new SetupLoginPage(m_model.login(), this);
    case SetupPage::LoggedIn:
        return setupPages::done(localized(QStringLiteral("mac.setup.loggedIn.title")),
                                localized(QStringLiteral("mac.setup.loggedIn.subtitle")), this);
    case SetupPage::Accessibility: return new SetupAccessibilityPage(m_model, m_scheduler, this);
    case SetupPage::AccessGranted:
        return setupPages::done(localized(QStringLiteral("mac.setup.granted.title")),
                                localized(QStringLiteral("mac.setup.granted.subtitle")), this);
    case SetupPage::TutorialMenuBar:
        return setupPages::tutorial(1, localized(QStringLiteral("mac.setup.tutorial.menuBar.title")),
                                    localized(QStringLiteral("mac.setup.tutorial.menuBar.line")), new SetupTrayPicture,
                                    this);
    case SetupPage::TutorialHighlight: {
        // shortcutDisplay is optional in the environment. Without it, the line is formatted with
        // an empty string.
        const QString shortcut = m_model.env().shortcutDisplay ? m_model.env().shortcutDisplay() : QString();
        return setupPages::tutorial(
            2, localized(QStringLiteral("mac.setup.tutorial.highlight.title")),
            localizedFormat(QStringLiteral("mac.setup.tutorial.highlight.line"), shortcut),
            new SetupHighlightDemo(m_scheduler, m_options.frozenLoopTime, m_options.reducesMotion), this);
    }
    case SetupPage::AllSet: {
        const QPointer<SetupModel> model(&m_model);
        // The QPointer keeps a press that comes after the model is gone from calling into it.
        return setupPages::allSet(
            [model] {
                if (model) {
                    model->handOff(SetupHandOff::OpenSettings);
                }
            },
            this);
    }
    }
    // Reached only for a page value outside the cases above; an empty widget still gives the
    // scroll area something to hold.
    return new QWidget(this);
}

void SetupRootView::buildFooter(SetupPage page)
{
    // takeAt(0) until null empties the row, stretch included. Deleting the item frees only the
    // layout entry; the widget goes through deleteLater.
    while (QLayoutItem *item = m_footer->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater(); // the button whose click got us here may still be running
        }
        delete item;
    }
    // Reset so that no pointer refers to a button already queued for deletion while the new
    // buttons are made.
    m_back = nullptr;
    m_primary = nullptr;
    m_google = nullptr;
    m_apple = nullptr;
    QWidget *footer = m_footer->parentWidget();
    const QPointer<SetupModel> model(&m_model);

    // Back appears on every page but Welcome. Whether it is enabled is left to refreshFooter.
    if (page != SetupPage::Welcome) {
        m_back = new SetupPillButton(SetupPillButton::Kind::Secondary, localized(QStringLiteral("mac.setup.back")), footer);
        m_back->setObjectName(QStringLiteral("setupBack"));
        connect(m_back, &QAbstractButton::clicked, this, [model] {
            if (model) {
                model->back();
            }
        });
        m_footer->addWidget(m_back);
    }
    m_footer->addStretch(1);

    if (page == SetupPage::Login) {
        m_google = new SetupPillButton(SetupPillButton::Kind::Google, localized(QStringLiteral("mac.login.google")), footer);
        m_apple = new SetupPillButton(SetupPillButton::Kind::Apple, localized(QStringLiteral("mac.setup.login.apple")), footer);
        connect(m_google, &QAbstractButton::clicked, this, [model] {
            if (model) {
                model->login().signInWithGoogle(model->presentingWindow());
            }
        });
        connect(m_apple, &QAbstractButton::clicked, this, [model] {
            if (model) {
                model->login().signInWithApple(model->presentingWindow());
            }
        });
        m_footer->addWidget(m_google);
        m_footer->addWidget(m_apple);
    } else {
        // These English titles go through localized like the other keys.
        QString title = QStringLiteral("Continue");
        if (page == SetupPage::TutorialMenuBar || page == SetupPage::TutorialHighlight) {
            title = QStringLiteral("Got it");
        } else if (page == SetupPage::AllSet) {
            title = QStringLiteral("Get started");
        }
        m_primary = new SetupPillButton(SetupPillButton::Kind::Primary, localized(title), footer);
        m_primary->setObjectName(QStringLiteral("setupPrimary"));
        // The last page hands off through the model; every other primary advances it.
        if (page == SetupPage::AllSet) {
            connect(m_primary, &QAbstractButton::clicked, this, [model] {
                if (model) {
                    model->handOff(SetupHandOff::GetStarted);
                }
            });
        } else {
            connect(m_primary, &QAbstractButton::clicked, this, [model] {
                if (model) {
                    model->advance();
                }
            });
        }
        m_footer->addWidget(m_primary);
    }
    // Shown now rather than on the layout's next turn, so that the focus can go to them at once.
    for (SetupPillButton *button : {m_back.data(), m_primary.data(), m_google.data(), m_apple.data()}) {
        if (button) {
            button->show();
        }
    }
    // Sets the enabled and busy states and the leading images of the new buttons from the model as
    // it is now.
    refreshFooter();
}

void SetupRootView::refreshFooter()
{
    if (m_back) {
        m_back->setEnabled(m_model.canGoBack());
    }
    const SetupPage page = m_model.page();
    if (m_primary) {
        // On these four pages the primary waits for canAdvance. On the tutorials and the last page
        // it is always enabled.
        const bool gated = page == SetupPage::Welcome || page == SetupPage::LoggedIn ||
                           page == SetupPage::Accessibility || page == SetupPage::AccessGranted;
        m_primary->setEnabled(!gated || m_model.canAdvance());
    }
    const SetupSignIn &login = m_model.login();
    const QImage googleMark = [] {
        // The provider's mark, 11 px on a white disc with 3 px around it.
        QImage disc(QSize(17, 17) * 2, QImage::Format_ARGB32_Premultiplied);
        disc.setDevicePixelRatio(2);
        disc.fill(Qt::transparent);
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(0, 0, 17, 17));
        painter.drawImage(QRectF(3, 3, 11, 11), BXImageLibrary::render(QStringLiteral("ic_login_google"), QSizeF(11, 11), 2));
        return disc;
    }();
    if (m_google) {
        // While either sign-in runs, both buttons are disabled, and only the one running shows the
        // spinner.
        m_google->setEnabled(!login.isLoading());
        m_google->setBusy(login.isGoogleLoading(), &m_scheduler);
        // The image is set again on each refresh; while busy, the spinner is drawn in its place.
        m_google->setLeadingImage(googleMark, QSizeF(17, 17));
    }
    if (m_apple) {
        m_apple->setEnabled(!login.isLoading());
        m_apple->setBusy(login.isAppleLoading(), &m_scheduler);
        m_apple->setLeadingImage(setupParts::symbol(QStringLiteral("apple.logo"), 13, Qt::white), QSizeF(13, 13));
    }
}

} // namespace brevilox

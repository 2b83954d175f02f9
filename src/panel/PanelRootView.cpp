/*
 * Builds the panel's root widget as a vertical stack: the header, a command-bar strip ending in a
 * divider, and a content area. Above them sit a painted border and a toast. showScreen reads the
 * view model's current screen and hides the previous view. It then either resets the view kept for
 * that screen or builds one with makeContent and stores it in m_views under viewKey. View-model
 * signals drive showScreen, showToast and the rebuild of the empty wall. dropView removes a kept
 * view, so the next showScreen for that key builds a new one. The border and toast are raised
 * again after each switch.
 */
#include "panel/PanelRootView.h"

#include "panel/CapturedTextView.h"
#include "panel/CommandBarView.h"
#include "panel/CommandPickerView.h"
#include "panel/LanguagePickerView.h"
#include "panel/ResultView.h"
#include "panel/ModifierPickerView.h"
#include "panel/PanelHeader.h"
#include "panel/PanelStyle.h"
#include "panel/PanelWallView.h"
#include "design/BXToast.h"

#include <QEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace brevilox {
namespace {

using Kind = PanelViewModel::Screen::Kind;

// The screens that show the command-bar strip; showScreen hides the strip for every other kind.
bool worksOnText(Kind kind)
{
    return kind == Kind::Command || kind == Kind::Result || kind == Kind::Empty;
}

// One kept view per screen kind, and per category for the modifier pickers.
QString viewKey(const PanelViewModel::Screen &screen)
{
    // The key is the kind's integer value. Only a modifier picker gets a suffix: for category key
    // k it becomes "<kind>:k", so each category keeps its own view. A screen with no category uses
    // a default-constructed QueryCategory's key.
    QString key = QString::number(int(screen.kind));
    if (screen.kind == Kind::ModifierPicker) {
        key += QLatin1Char(':') + screen.category.value_or(QueryCategory{}).key;
    }
    return key;
}

// The card's hairline, drawn over everything else (content never covers the border).
class CardBorder final : public QWidget {
public:
    // Mouse events pass through to the content under the hairline. The event filter on the parent
    // lets the border follow the parent's resizes without a layout.
    explicit CardBorder(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // On each resize of the parent the border takes the parent's whole rect; returning false
        // lets the parent handle the event as usual.
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        }
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(panelColor(BXColor::fillTertiary()), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // Insetting by half a pixel centres the 1 px pen on whole pixels inside the widget, so the
        // line is not split across the edge and half clipped.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Uses the same radius as the fill in PanelRootView::paintEvent, so the hairline follows
        // the card's shape.
        painter.drawRoundedRect(shape, PanelRootView::kCornerRadius, PanelRootView::kCornerRadius);
    }
};

// The divider under the command bar.
class Divider final : public QWidget {
public:
    // With a height of 1, the fill in paintEvent is a 1 px line across the whole width the layout
    // gives it.
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), panelColor(BXColor::fillTertiary()));
    }
};

// The panel's toast: white text on a capsule of the toast colour, 16 px above the bottom edge,
// centred; it fades in and out over 0.2 s. The view model decides how long it stays.
BXToast::Config panelToastConfig()
{
    // The positional fields come first and the remaining options are set by name. Because
    // dismissOnClick is false, a click does not hide the toast early; showing and hiding stay with
    // showToast.
    BXToast::Config config{BXColor::white(),
                           QString(),
                           panelFont(12, QFont::Medium),
                           BXColor::toastBackground(),
                           std::nullopt,
                           BXToast::Transition::Opacity,
                           BXToast::Animation{std::chrono::milliseconds(200), QEasingCurve::Linear}};
    config.shape = BXToast::Shape::Capsule;
    config.opacity = 1.0;
    config.horizontalPadding = 14;
    config.verticalPadding = 8;
    config.iconGap = 0;
    config.textAlignment = Qt::AlignCenter;
    config.placement = BXToast::Placement::Bottom;
    config.bottomMargin = 16;
    config.dismissOnClick = false;
    return config;
}

} // namespace

// m_commandBar is parented to the strip, not the root, so hiding m_commandBarArea also hides the
// bar and the divider. m_border and m_toast start null and are created after the layout is built.
PanelRootView::PanelRootView(PanelViewModel &viewModel, Scheduler &scheduler, std::function<void()> requestAccess,
                             QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_scheduler(scheduler), m_requestAccess(std::move(requestAccess)),
      m_header(new PanelHeader(viewModel, this)), m_commandBarArea(new QWidget(this)),
      m_commandBar(new CommandBarView(viewModel, m_commandBarArea)), m_contentArea(new QWidget(this)),
      m_border(nullptr), m_toast(nullptr)
{
    // The panel is light whatever the desktop uses.
    setPalette(lightPanelPalette());
    // The rounded card is painted in paintEvent; an automatic fill would paint the square corners
    // outside the rounded shape.
    setAutoFillBackground(false);
    setFixedSize(kSize, kSize);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);

    auto *barLayout = new QVBoxLayout(m_commandBarArea);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    auto *barPadding = new QVBoxLayout;
    // There are 16 px on the left and right and 12 px under the bar. The divider goes outside this
    // padding, so it spans the full width.
    barPadding->setContentsMargins(16, 0, 16, 12);
    barPadding->addWidget(m_commandBar);
    barLayout->addLayout(barPadding);
    barLayout->addWidget(new Divider(m_commandBarArea));
    layout->addWidget(m_commandBarArea);

    auto *contentLayout = new QVBoxLayout(m_contentArea);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    // Stretch factor 1 gives the content area all the height the header and strip leave. When the
    // strip is hidden, the content grows into its space.
    layout->addWidget(m_contentArea, 1);

    // The border and toast are children of the root but not in its layout, so they overlap the
    // laid-out children instead of taking space.
    m_border = new CardBorder(this);
    m_toast = new BXToast(this, m_scheduler, panelToastConfig());

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // WindowShortcut makes Escape answer anywhere in the panel's window, whichever screen's view
    // has focus.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { m_viewModel.handleEscape(); });

    connect(&m_viewModel, &PanelViewModel::screenChanged, this, &PanelRootView::showScreen);
    // The empty wall names the shortcut, or says why nothing was read: built again with the new text.
    const auto rebuildEmptyWall = [this] {
        dropView(viewKey(PanelViewModel::Screen::empty()));
        if (m_viewModel.screen().kind == Kind::Empty) {
            m_shownScreen.reset();
            showScreen();
        }
    };
    connect(&m_viewModel, &PanelViewModel::shortcutDisplayChanged, this, rebuildEmptyWall);
    connect(&m_viewModel, &PanelViewModel::refusalMessageChanged, this, rebuildEmptyWall);
    connect(&m_viewModel, &PanelViewModel::toastMessageChanged, this, &PanelRootView::showToast);
    // The initial screen and toast are shown from the model's current state, so a newly built root
    // matches what the previous one showed.
    showScreen();
    showToast();
    // The border's geometry is set once by hand: setFixedSize ran before the border existed, so
    // its event filter never saw that resize.
    m_border->setGeometry(rect());
    // The border is raised first and the toast second, leaving the toast on top of the border.
    m_border->raise();
    m_toast->raise();
}

void PanelRootView::showToast()
{
    // The last message stays drawn while the toast fades out.
    if (const std::optional<QString> message = m_viewModel.toastMessage()) {
        // The message is replaced only when there is one, so hiding keeps the old text.
        m_toast->setMessage(*message);
        m_toast->setShowing(true);
    } else {
        m_toast->setShowing(false);
    }
}

// Views are created without a parent; showScreen reparents each one into the content area and adds
// it to the layout.
QWidget *PanelRootView::makeContent(const PanelViewModel::Screen &screen)
{
    switch (screen.kind) {
    case Kind::Command:
        return new CapturedTextView(m_viewModel);
    case Kind::CommandPicker:
        return new CommandPickerView(m_viewModel);
    case Kind::LanguagePicker:
        return new LanguagePickerView(m_viewModel);
    case Kind::ModifierPicker:
        return new ModifierPickerView(m_viewModel, m_scheduler, screen.category.value_or(QueryCategory{}));
    case Kind::Result:
        return new ResultView(m_viewModel, m_scheduler);
    case Kind::Empty:
        return PanelWallView::empty(m_viewModel, m_scheduler);
    case Kind::NeedPermission:
        return PanelWallView::needPermission(m_viewModel, m_scheduler, m_requestAccess);
    case Kind::NeedLogin:
        return PanelWallView::needLogin(m_viewModel, m_scheduler);
    }
    // This is reached only for a kind value outside the listed cases; a blank widget keeps
    // showScreen from getting a null view.
    return new QWidget;
}

// Each static_cast relies on viewKey: the view stored under a key was built by makeContent for the
// same kind, so the cast matches the real type.
void PanelRootView::resetContent(QWidget *view, const PanelViewModel::Screen &screen)
{
    switch (screen.kind) {
    case Kind::Command:
        static_cast<CapturedTextView *>(view)->reset();
        break;
    case Kind::CommandPicker:
        static_cast<CommandPickerView *>(view)->reset();
        break;
    case Kind::LanguagePicker:
        static_cast<LanguagePickerView *>(view)->reset();
        break;
    case Kind::ModifierPicker:
        static_cast<ModifierPickerView *>(view)->reset(screen.category.value_or(QueryCategory{}));
        break;
    case Kind::Result:
        static_cast<ResultView *>(view)->reset();
        break;
    case Kind::Empty:
    case Kind::NeedPermission:
    case Kind::NeedLogin:
        break; // the walls' texts change only with the language, which builds a new root
    }
}

void PanelRootView::dropView(const QString &key)
{
    // take removes the entry from the map. An unknown key yields nullptr, and nothing else
    // happens.
    QWidget *view = m_views.take(key);
    if (!view) {
        return;
    }
    // Clearing m_content keeps content() and the next showScreen from using a widget already
    // scheduled for deletion.
    if (view == m_content) {
        m_content = nullptr;
    }
    // The change may come from inside the view: it goes once control has left it, and hidden at
    // once, so its shortcuts stop answering.
    m_contentArea->layout()->removeWidget(view);
    view->hide();
    view->deleteLater();
}

void PanelRootView::showScreen()
{
    const PanelViewModel::Screen screen = m_viewModel.screen();
    // The strip's visibility is set before the equality check, so it follows the kind even when
    // the same screen is reported again.
    m_commandBarArea->setVisible(worksOnText(screen.kind));
    // The same screen is already shown, so the view is left as it is and not reset.
    if (m_shownScreen && *m_shownScreen == screen) {
        return;
    }
    m_shownScreen = screen;
    if (m_content) {
        // Hidden at once, so its shortcuts stop answering.
        m_content->hide();
    }
    const QString key = viewKey(screen);
    // value() returns nullptr when no view is kept under the key.
    QWidget *view = m_views.value(key);
    if (view) {
        resetContent(view, screen);
    } else {
        view = makeContent(screen);
        // Every kept view stays in the content layout; hidden views take no space, so only the
        // shown view is laid out.
        view->setParent(m_contentArea);
        m_contentArea->layout()->addWidget(view);
        m_views.insert(key, view);
    }
    m_content = view;
    m_content->show();
    // Keeps the border and then the toast topmost among the root's children after every switch.
    m_border->raise();
    m_toast->raise();
}

void PanelRootView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(panelColor(BXColor::background()));
    // Only the fill is drawn here, with no pen; the hairline is drawn by CardBorder above all the
    // children.
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}

} // namespace brevilox

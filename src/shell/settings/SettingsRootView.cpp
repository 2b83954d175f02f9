/*
 * Builds the settings tab widget. For each entry of kTabs, in order, it wraps the factory's pane
 * (or an empty placeholder) in a page inset by topInset, records the pane in m_panes, and adds the
 * page with its symbol and localized title. A tab's position in kTabs is the one index shared by
 * m_panes, the widget's pages and tabSelected, so tabIndex and the range checks map between them.
 * Each later change of the current index is re-emitted as tabSelected, until the destructor
 * silences signals.
 */
#include "shell/settings/SettingsRootView.h"

#include "core/i18n/Localization.h"
#include "design/BXImageLibrary.h"

#include <QVBoxLayout>

namespace brevilox {

namespace {

// Position of tab in kTabs. A tab not found there maps to 0, the General page, so callers always
// get a valid page index and m_panes slot.
int tabIndex(SettingsTab tab)
{
    for (int i = 0; i < int(SettingsRootView::kTabs.size()); ++i) {
        if (SettingsRootView::kTabs[std::size_t(i)] == tab) {
            return i;
        }
    }
    return 0;
}

} // namespace

QString SettingsRootView::titleKey(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::General:
        return QStringLiteral("mac.settings.tab.general");
    case SettingsTab::Style:
        return QStringLiteral("mac.settings.tab.style");
    case SettingsTab::Account:
        return QStringLiteral("mac.settings.tab.account");
    case SettingsTab::About:
        return QStringLiteral("mac.settings.tab.about");
    }
    return {};
}

QString SettingsRootView::symbolName(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::General:
        return QStringLiteral("gearshape");
    case SettingsTab::Style:
        return QStringLiteral("paintpalette");
    case SettingsTab::Account:
        return QStringLiteral("person.crop.circle");
    case SettingsTab::About:
        return QStringLiteral("info.circle");
    }
    return {};
}

int SettingsRootView::topInset(SettingsTab tab)
{
    // Only General and Account get the 8-pixel gap below the tab bar; Style and About start flush
    // with it.
    return (tab == SettingsTab::General || tab == SettingsTab::Account) ? 8 : 0;
}

SettingsRootView::SettingsRootView(const PaneFactory &panes, SettingsTab selected, QWidget *parent)
    : QTabWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    setDocumentMode(true);
    setUsesScrollButtons(false);
    for (const SettingsTab tab : kTabs) {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, topInset(tab), 0, 0);
        QWidget *pane = panes ? panes(tab) : nullptr;
        if (!pane) {
            // Until a pane exists for this tab, it stays empty.
            pane = new QWidget;
        }
        // Kept by kTabs position, which equals the page index addTab gives, because pages are
        // added in kTabs order.
        m_panes[std::size_t(tabIndex(tab))] = pane;
        layout->addWidget(pane);
        if (pane->autoFillBackground()) {
            // The inset above a pane with a background of its own is that background, not a strip
            // of the window's colour.
            QPalette fill;
            fill.setColor(QPalette::Window, pane->palette().color(QPalette::Window));
            page->setPalette(fill);
            page->setAutoFillBackground(true);
        }
        addTab(page, BXImageLibrary::symbol(symbolName(tab)), localized(titleKey(tab)));
    }
    // Set before currentChanged is connected, so the initial selection emits no tabSelected.
    setCurrentIndex(tabIndex(selected));
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < int(kTabs.size())) {
            emit tabSelected(kTabs[std::size_t(index)]);
        }
    });
}

SettingsRootView::~SettingsRootView()
{
    // Tearing the pages down moves the current index; that is no choice of the user's.
    blockSignals(true);
}

SettingsTab SettingsRootView::selectedTab() const
{
    const int index = currentIndex();
    // An index outside kTabs, such as -1 when there are no pages, falls back to General.
    return index >= 0 && index < int(kTabs.size()) ? kTabs[std::size_t(index)] : SettingsTab::General;
}

void SettingsRootView::selectTab(SettingsTab tab)
{
    setCurrentIndex(tabIndex(tab));
}

QWidget *SettingsRootView::pane(SettingsTab tab) const
{
    return m_panes[std::size_t(tabIndex(tab))];
}

} // namespace brevilox

/*
 * Shows one modifier category's queries as chips, with the category's title in the header, an
 * optional description above the grid and a Done bar below it. Each refresh and each tap looks the
 * category up again by key in the prompt manager's modifier categories, and falls back to the copy
 * held in m_category when the key is gone. A tap toggles the query in the selection under the
 * category's key. A single-choice category commits at once, while a multi-choice one keeps the
 * Done bar, which commits, as going back does.
 */
#include "panel/ModifierPickerView.h"

#include "core/i18n/Localization.h"
#include "panel/PanelViewModel.h"
#include "panel/PanelStyle.h"
#include "panel/PickerChipGrid.h"
#include "panel/PickerHeader.h"
#include "design/BXButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>

namespace brevilox {

// The Done button's action commits the selection. The button is parented to m_doneBar, so it shows
// and hides with the bar.
ModifierPickerView::ModifierPickerView(PanelViewModel &viewModel, Scheduler &scheduler, QueryCategory category,
                                       QWidget *parent)
    : PickerView(viewModel, QString(), parent), m_category(std::move(category)), m_description(new QLabel(this)),
      m_doneBar(new QWidget(this)),
      m_done(new BXButton(scheduler,
                          BXButtonContent{localized(QStringLiteral("mac.panel.done")),
                                          [this] { m_viewModel.commitSelection(); }, {}},
                          BXButtonType::Primary, m_doneBar))
{
    styleText(m_description, 12, QFont::Normal, BXColor::textSecondary());
    m_description->setWordWrap(true);
    m_description->setContentsMargins(16, 0, 16, 10);
    addBelowHeader(m_description);

    auto *bar = new QHBoxLayout(m_doneBar);
    bar->setContentsMargins(16, 16, 16, 16);
    bar->addStretch(1);
    m_done->setTextStyle(BXTextStyle::BodyM);
    m_done->setTextWeight(BXTextWeight::Medium);
    bar->addWidget(m_done);
    addBelowGrid(m_doneBar);
    // Both the main Return key and the keypad Enter click Done while the panel's window has focus;
    // each shortcut is a child of the button.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(QKeySequence(key), m_done);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_done, &QAbstractButton::click);
    }

    // Fills the title, the description and the chips before the view is first shown.
    refresh();
}

void ModifierPickerView::goBack()
{
    m_viewModel.commitSelection();
}

QueryCategory ModifierPickerView::liveCategory() const
{
    const QHash<QString, QueryCategory> &categories = m_viewModel.selection().promptManager().modifierCategories();
    const auto found = categories.constFind(m_category.key);
    // If the catalogue no longer holds the key, the category as it was opened is used instead of
    // an empty one.
    return found != categories.constEnd() ? *found : m_category;
}

void ModifierPickerView::tap(const Query &option)
{
    // The category is looked up again at the moment of the tap.
    const QueryCategory live = liveCategory();
    m_viewModel.selection().toggleQuery(option, live.key);
    // For single choice, the tap itself ends the pick, so there is no Done step.
    if (!live.isMultiQueryAllowed) {
        m_viewModel.commitSelection();
    }
}

void ModifierPickerView::reset(QueryCategory category)
{
    m_category = std::move(category);
    PickerView::reset();
}

void ModifierPickerView::refresh()
{
    const QueryCategory live = liveCategory();
    const CommandSelectionModel &selection = m_viewModel.selection();
    header()->setTitle(live.displayTitle());

    // A description key the tables do not hold is shown as written.
    m_description->setVisible(live.description.has_value());
    // The description is a localisation key, not display text.
    m_description->setText(live.description ? localized(*live.description) : QString());

    QList<PickerChipGrid::Chip> chips;
    for (const Query &query : live.queries) {
        // The query is captured by value, so the chip's tap still has it after `live` goes out of
        // scope.
        chips.append({query.key, query.displayTitle(), selection.isQuerySelected(query.key, live.key),
                      [this, query] { tap(query); }});
    }
    grid()->setChips(chips);
    // Single-choice categories commit on tap, so they have no Done bar.
    m_doneBar->setVisible(live.isMultiQueryAllowed);
}

} // namespace brevilox

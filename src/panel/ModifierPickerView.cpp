#include "panel/ModifierPickerView.h"

#include "core/Localization.h"
#include "panel/PanelViewModel.h"
#include "panel/PanelStyle.h"
#include "panel/PickerChipGrid.h"
#include "panel/PickerHeader.h"
#include "design/BXButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace brevilox {

ModifierPickerView::ModifierPickerView(PanelViewModel &viewModel, Scheduler &scheduler, QueryCategory category,
                                       QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_category(std::move(category)),
      m_header(new PickerHeader(QString(), [this] { m_viewModel.commitSelection(); }, this)),
      m_description(new QLabel(this)), m_grid(new PickerChipGrid(this)), m_doneBar(new QWidget(this)),
      m_done(new BXButton(scheduler,
                          BXButtonContent{localized(QStringLiteral("mac.panel.done")),
                                          [this] { m_viewModel.commitSelection(); }, {}},
                          BXButtonType::primary, m_doneBar))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);

    styleText(m_description, 12, QFont::Normal, BXColor::textSecondary());
    m_description->setWordWrap(true);
    m_description->setContentsMargins(16, 0, 16, 10);
    layout->addWidget(m_description);
    layout->addWidget(m_grid, 1);

    auto *bar = new QHBoxLayout(m_doneBar);
    bar->setContentsMargins(16, 16, 16, 16);
    bar->addStretch(1);
    m_done->setTextStyle(BXTextStyle::bodyM);
    m_done->setTextWeight(BXTextWeight::medium);
    bar->addWidget(m_done);
    layout->addWidget(m_doneBar);
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(QKeySequence(key), m_done);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_done, &QAbstractButton::click);
    }

    connect(&m_viewModel, &PanelViewModel::selectionChanged, this, &ModifierPickerView::refresh);
    refresh();
}

QueryCategory ModifierPickerView::liveCategory() const
{
    const QHash<QString, QueryCategory> &categories = m_viewModel.selection().promptManager().modifierCategories();
    const auto found = categories.constFind(m_category.key);
    return found != categories.constEnd() ? *found : m_category;
}

void ModifierPickerView::tap(const Query &option)
{
    // The category is looked up again at the moment of the tap.
    const QueryCategory live = liveCategory();
    m_viewModel.selection().toggleQuery(option, live.key);
    if (!live.isMultiQueryAllowed) {
        m_viewModel.commitSelection();
    }
}

void ModifierPickerView::reset(QueryCategory category)
{
    m_category = std::move(category);
    refresh();
    m_grid->scrollToTop();
}

void ModifierPickerView::refresh()
{
    const QueryCategory live = liveCategory();
    const CommandSelectionModel &selection = m_viewModel.selection();
    m_header->setTitle(live.displayTitle());

    // A description key the tables do not hold is shown as written.
    m_description->setVisible(live.description.has_value());
    m_description->setText(live.description ? localized(*live.description) : QString());

    QList<PickerChipGrid::Chip> chips;
    for (const Query &query : live.queries) {
        chips.append({query.key, query.displayTitle(), selection.isQuerySelected(query.key, live.key),
                      [this, query] { tap(query); }});
    }
    m_grid->setChips(chips);
    m_doneBar->setVisible(live.isMultiQueryAllowed);
}

} // namespace brevilox

#include "panel/CommandPickerView.h"

#include "core/Localization.h"
#include "panel/PanelViewModel.h"
#include "panel/PickerChipGrid.h"
#include "panel/PickerHeader.h"

#include <QVBoxLayout>

namespace brevilox {

CommandPickerView::CommandPickerView(PanelViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel),
      m_header(new PickerHeader(localized(QStringLiteral("keyboard.command.title")),
                                [this] { m_viewModel.commitSelection(); }, this)),
      m_grid(new PickerChipGrid(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_grid, 1);
    connect(&m_viewModel, &PanelViewModel::selectionChanged, this, &CommandPickerView::refresh);
    refresh();
}

void CommandPickerView::reset()
{
    refresh();
    m_grid->scrollToTop();
}

void CommandPickerView::refresh()
{
    const CommandSelectionModel &selection = m_viewModel.selection();
    QList<PickerChipGrid::Chip> chips;
    for (const auto &[key, command] : selection.availableCommands()) {
        const QString commandKey = key;
        chips.append({commandKey, command.displayTitle(), selection.isCommandSelected(commandKey),
                      [this, commandKey] { pick(commandKey); }});
    }
    m_grid->setChips(chips);
}

void CommandPickerView::pick(const QString &key)
{
    CommandSelectionModel &selection = m_viewModel.selection();
    const Command command = selection.promptManager().commands().value(key);
    if (command.subCommands && !command.subCommands->isEmpty()) {
        // Chosen together with its language, on the next screen.
        m_viewModel.setScreen(PanelViewModel::Screen::languagePicker());
        return;
    }
    selection.selectCommand(key);
    m_viewModel.commitSelection();
}

} // namespace brevilox

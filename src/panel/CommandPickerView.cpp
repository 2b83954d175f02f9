/*
 * Shows the selection model's available commands as chips on the picker grid, each marked when it
 * is the selected one, and handles a pick. Back commits the selection as it stands. A pick of a
 * command whose catalogue entry has sub-commands only moves to the language picker; the selection
 * is changed there.
 */
#include "panel/CommandPickerView.h"

#include "core/i18n/Localization.h"
#include "panel/PanelViewModel.h"
#include "panel/PickerChipGrid.h"

namespace brevilox {

CommandPickerView::CommandPickerView(PanelViewModel &viewModel, QWidget *parent)
    : PickerView(viewModel, localized(QStringLiteral("keyboard.command.title")), parent)
{
    refresh();
}

void CommandPickerView::goBack()
{
    // Back commits whatever selection is current, unchanged by this screen.
    m_viewModel.commitSelection();
}

void CommandPickerView::refresh()
{
    const CommandSelectionModel &selection = m_viewModel.selection();
    QList<PickerChipGrid::Chip> chips;
    for (const auto &[key, command] : selection.availableCommands()) {
        // A plain copy of the key, for the click handler to capture.
        const QString commandKey = key;
        chips.append({commandKey, command.displayTitle(), selection.isCommandSelected(commandKey),
                      [this, commandKey] { pick(commandKey); }});
    }
    grid()->setChips(chips);
}

void CommandPickerView::pick(const QString &key)
{
    CommandSelectionModel &selection = m_viewModel.selection();
    // Looked up in the prompt manager's catalogue, not in the available list used for the chips.
    const Command command = selection.promptManager().commands().value(key);
    // An empty sub-command list counts as none, so that command is selected directly.
    if (command.subCommands && !command.subCommands->isEmpty()) {
        // Chosen together with its language, on the next screen.
        m_viewModel.setScreen(PanelViewModel::Screen::languagePicker());
        return;
    }
    selection.selectCommand(key);
    m_viewModel.commitSelection();
}

} // namespace brevilox

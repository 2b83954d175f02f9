/*
 * Shows the sub-commands of "translate" as language chips under a header with that command's
 * title. A chip is marked when the current sub-command selection belongs to "translate" and
 * contains that language. A pick selects "translate" with that one language and commits. If the
 * catalogue has no "translate" the header title is empty; with no sub-commands under it, the grid
 * has no chips.
 */
#include "panel/LanguagePickerView.h"

#include "panel/PanelViewModel.h"
#include "panel/PickerChipGrid.h"
#include "panel/PickerHeader.h"

namespace brevilox {

LanguagePickerView::LanguagePickerView(PanelViewModel &viewModel, QWidget *parent)
    : PickerView(viewModel, QString(), parent)
{
    refresh();
}

void LanguagePickerView::goBack()
{
    // Back goes to the command picker without committing; nothing was selected on the way here.
    m_viewModel.setScreen(PanelViewModel::Screen::commandPicker());
}

void LanguagePickerView::refresh()
{
    CommandSelectionModel &selection = m_viewModel.selection();
    // Looked up afresh: whichever command led here, the languages are those of "translate".
    const QHash<QString, Command> &commands = selection.promptManager().commands();
    const auto found = commands.constFind(kTranslate);
    const bool present = found != commands.constEnd();
    header()->setTitle(present ? found->displayTitle() : QString());

    const std::optional<CommandSelectionModel::SubCommandSelection> &chosen = selection.selectedSubCommands();
    QList<PickerChipGrid::Chip> chips;
    // A "translate" entry without sub-commands leaves the grid empty.
    if (present && found->subCommands) {
        for (const Command &language : *found->subCommands) {
            bool isSelected = false;
            // Sub-commands chosen under any other command mark no chip.
            if (chosen && chosen->commandKey == kTranslate) {
                for (const Command &sub : chosen->subCommands) {
                    isSelected = isSelected || sub.key == language.key;
                }
            }
            const QString key = language.key;
            chips.append({key, language.displayTitle(), isSelected, [this, key] {
                              // Selects "translate" with only this language, then commits the
                              // selection.
                              m_viewModel.selection().selectCommand(kTranslate, QStringList{key});
                              m_viewModel.commitSelection();
                          }});
        }
    }
    grid()->setChips(chips);
}

} // namespace brevilox

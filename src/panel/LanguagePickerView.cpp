#include "panel/LanguagePickerView.h"

#include "panel/PanelViewModel.h"
#include "panel/PickerChipGrid.h"
#include "panel/PickerHeader.h"

#include <QVBoxLayout>

namespace brevilox {

LanguagePickerView::LanguagePickerView(PanelViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel),
      m_header(new PickerHeader(QString(),
                                [this] { m_viewModel.setScreen(PanelViewModel::Screen::commandPicker()); }, this)),
      m_grid(new PickerChipGrid(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_grid, 1);
    connect(&m_viewModel, &PanelViewModel::selectionChanged, this, &LanguagePickerView::refresh);
    refresh();
}

void LanguagePickerView::reset()
{
    refresh();
    m_grid->scrollToTop();
}

void LanguagePickerView::refresh()
{
    CommandSelectionModel &selection = m_viewModel.selection();
    // Looked up afresh: whichever command led here, the languages are those of "translate".
    const QHash<QString, Command> &commands = selection.promptManager().commands();
    const auto found = commands.constFind(kTranslate);
    const bool present = found != commands.constEnd();
    m_header->setTitle(present ? found->displayTitle() : QString());

    const std::optional<CommandSelectionModel::SubCommandSelection> &chosen = selection.selectedSubCommands();
    QList<PickerChipGrid::Chip> chips;
    if (present && found->subCommands) {
        for (const Command &language : *found->subCommands) {
            bool isSelected = false;
            if (chosen && chosen->commandKey == kTranslate) {
                for (const Command &sub : chosen->subCommands) {
                    isSelected = isSelected || sub.key == language.key;
                }
            }
            const QString key = language.key;
            chips.append({key, language.displayTitle(), isSelected, [this, key] {
                              m_viewModel.selection().selectCommand(kTranslate, QStringList{key});
                              m_viewModel.commitSelection();
                          }});
        }
    }
    m_grid->setChips(chips);
}

} // namespace brevilox

#pragma once

#include <QWidget>

namespace brevilox {

class PanelViewModel;
class PickerChipGrid;
class PickerHeader;

// Every command of the catalogue as a chip. A command with sub-commands leads to the language
// picker without being selected; any other is selected and committed.
class CommandPickerView final : public QWidget {
    Q_OBJECT
public:
    explicit CommandPickerView(PanelViewModel &viewModel, QWidget *parent = nullptr);

    PickerHeader *header() const { return m_header; }
    PickerChipGrid *grid() const { return m_grid; }

    // Before the view is shown again: the chips read afresh (the catalogue may have been reloaded)
    // and scrolled to the top.
    void reset();

private:
    void refresh();
    void pick(const QString &key);

    PanelViewModel &m_viewModel;
    PickerHeader *m_header;
    PickerChipGrid *m_grid;
};

} // namespace brevilox

#pragma once

#include <QWidget>

class QVBoxLayout;

namespace brevilox {

class PanelViewModel;
class PickerChipGrid;
class PickerHeader;

// What every picker shares: the header with its back button on top, the chip grid filling the
// rest, and a refresh whenever the selection changes. A picker adds its own rows around the grid,
// says what its chips are and where back leads.
class PickerView : public QWidget {
    Q_OBJECT
public:
    PickerHeader *header() const { return m_header; }
    PickerChipGrid *grid() const { return m_grid; }

    // Before the view is shown again: the chips read afresh (the catalogue may have been reloaded)
    // and scrolled to the top.
    void reset();

protected:
    // Subclasses call refresh() once at the end of their own constructor.
    PickerView(PanelViewModel &viewModel, const QString &title, QWidget *parent);

    // Reads the view model into the header, the chips and the picker's own rows.
    virtual void refresh() = 0;
    virtual void goBack() = 0;

    // The picker's own rows: right below the header, and below the grid.
    void addBelowHeader(QWidget *row);
    void addBelowGrid(QWidget *row);

    PanelViewModel &m_viewModel;

private:
    QVBoxLayout *m_layout;
    PickerHeader *m_header;
    PickerChipGrid *m_grid;
};

} // namespace brevilox

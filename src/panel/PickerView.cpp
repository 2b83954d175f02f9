/*
 * Assembles the frame shared by pickers: the header above a chip grid that takes all spare height.
 * Back clicks go to the subclass's goBack(), and each selection change in the view model runs its
 * refresh().
 */
#include "panel/PickerView.h"

#include "panel/PanelViewModel.h"
#include "panel/PickerChipGrid.h"
#include "panel/PickerHeader.h"

#include <QVBoxLayout>

namespace brevilox {

PickerView::PickerView(PanelViewModel &viewModel, const QString &title, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_layout(new QVBoxLayout(this)), m_header(new PickerHeader(title, this)),
      m_grid(new PickerChipGrid(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_header);
    m_layout->addWidget(m_grid, 1);
    connect(m_header, &PickerHeader::backClicked, this, [this] { goBack(); });
    connect(&m_viewModel, &PanelViewModel::selectionChanged, this, [this] { refresh(); });
}

void PickerView::reset()
{
    refresh();
    m_grid->scrollToTop();
}

void PickerView::addBelowHeader(QWidget *row)
{
    // Inserting at the grid's current index puts the row just above the grid, after any rows added
    // earlier.
    m_layout->insertWidget(m_layout->indexOf(m_grid), row);
}

void PickerView::addBelowGrid(QWidget *row)
{
    m_layout->addWidget(row);
}

} // namespace brevilox

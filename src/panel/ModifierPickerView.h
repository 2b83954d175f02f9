#pragma once

#include "core/catalogue/QueryCategory.h"
#include "base/Scheduler.h"
#include "panel/PickerView.h"

class QLabel;

namespace brevilox {

class BXButton;

// The options of one modifier category as chips. The category is looked up again in the catalogue
// each time it is used, so a refreshed catalogue is followed; one the catalogue no longer holds is
// shown as it was opened. A single-choice pick commits at once; a multi-choice category commits
// with Done (or Return), back or Escape.
class ModifierPickerView final : public PickerView {
    Q_OBJECT
public:
    ModifierPickerView(PanelViewModel &viewModel, Scheduler &scheduler, QueryCategory category,
                       QWidget *parent = nullptr);

    const QueryCategory &category() const { return m_category; }
    QueryCategory liveCategory() const;

    QLabel *descriptionLabel() const { return m_description; }
    QWidget *doneBar() const { return m_doneBar; }
    BXButton *doneButton() const { return m_done; }

    void tap(const Query &option);

    // Before the view is shown again, for `category` as the screen now names it: the chips read
    // afresh and scrolled to the top.
    void reset(QueryCategory category);

private:
    void refresh() override;
    void goBack() override;

    QueryCategory m_category;
    QLabel *m_description;
    QWidget *m_doneBar;
    BXButton *m_done;
};

} // namespace brevilox

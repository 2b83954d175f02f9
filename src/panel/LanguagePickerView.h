#pragma once

#include <QWidget>

namespace brevilox {

class PanelViewModel;
class PickerChipGrid;
class PickerHeader;

// The target languages of "translate" as chips; a pick selects "translate" with that one language
// and commits. Back returns to the command picker.
class LanguagePickerView final : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTranslate = QStringLiteral("translate");

    explicit LanguagePickerView(PanelViewModel &viewModel, QWidget *parent = nullptr);

    PickerHeader *header() const { return m_header; }
    PickerChipGrid *grid() const { return m_grid; }

    // Before the view is shown again: the chips read afresh (the catalogue may have been reloaded)
    // and scrolled to the top.
    void reset();

private:
    void refresh();

    PanelViewModel &m_viewModel;
    PickerHeader *m_header;
    PickerChipGrid *m_grid;
};

} // namespace brevilox

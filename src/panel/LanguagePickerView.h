#pragma once

#include "panel/PickerView.h"

namespace brevilox {

// The target languages of "translate" as chips; a pick selects "translate" with that one language
// and commits. Back returns to the command picker.
class LanguagePickerView final : public PickerView {
    Q_OBJECT
public:
    static inline const QString kTranslate = QStringLiteral("translate");

    explicit LanguagePickerView(PanelViewModel &viewModel, QWidget *parent = nullptr);

private:
    void refresh() override;
    void goBack() override;
};

} // namespace brevilox

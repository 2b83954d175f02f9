#pragma once

#include "panel/PickerView.h"

namespace brevilox {

// Every command of the catalogue as a chip. A command with sub-commands leads to the language
// picker without being selected; any other is selected and committed.
class CommandPickerView final : public PickerView {
    Q_OBJECT
public:
    explicit CommandPickerView(PanelViewModel &viewModel, QWidget *parent = nullptr);

private:
    void refresh() override;
    void goBack() override;
    void pick(const QString &key);
};

} // namespace brevilox

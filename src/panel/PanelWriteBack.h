#pragma once

#include "capture/TextCaptureService.h"
#include "platform/Pasteboard.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace brevilox {

class PanelViewModel;

// Writes the answer out: back into the source application (Apply), or onto the clipboard (Copy).
// An apply hides the panel first and hands the focus back, and after every wait checks that its
// session is still the current one: closed or replaced while hiding, it writes nothing; replaced
// during the write, it neither closes nor re-shows anything.
//
// Part of PanelViewModel: it lives inside the view model and writes the view model's state.
class PanelWriteBack final {
public:
    PanelWriteBack(PanelViewModel &model, TextCaptureService &captureService, Pasteboard &pasteboard);
    PanelWriteBack(const PanelWriteBack &) = delete;
    PanelWriteBack &operator=(const PanelWriteBack &) = delete;

    // Orders the panel out and hands focus back to the source window; the apply waits for it.
    void setHidePanel(std::function<QCoro::Task<>()> hook) { m_hidePanel = std::move(hook); }

    // A second apply while one runs is ignored.
    QCoro::Task<> apply();
    void copy();

private:
    PanelViewModel &m_model;
    TextCaptureService &m_captureService;
    Pasteboard &m_pasteboard;
    std::function<QCoro::Task<>()> m_hidePanel;
    bool m_isApplying = false;
};

} // namespace brevilox

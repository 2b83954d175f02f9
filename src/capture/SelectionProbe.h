#pragma once

#include "capture/SelectionProbing.h"
#include "platform/Accessibility.h"

#include <chrono>
#include <memory>

namespace brevilox {

// The live selection probe: reads the focused element through the accessibility interface and
// describes its selection.
//
// Probes run one after another: a probe asked for while another is reading waits until that one
// has delivered its answer, then reads afresh. Every message to the element may wait at most
// kMessagingTimeout. A probe never fails and always finishes once started, whatever its caller
// does meanwhile.
//
// Threads: the awaits here never block the UI thread. The Linux accessibility implementation runs
// every AT-SPI call on its own dedicated thread (with its own GLib main context) and completes each
// task back on the thread that started it, so that thread is this probe's serial worker and the
// probe itself only sequences requests on the UI thread.
//
// The accessibility object must outlive the probe and every probe it started.
class SelectionProbe final : public SelectionProbing {
public:
    static constexpr std::chrono::milliseconds kMessagingTimeout{500};

    explicit SelectionProbe(Accessibility &accessibility);
    ~SelectionProbe() override;

    QCoro::Task<SelectionProbeResult> probe() override;

    // One reading, without waiting for other probes.
    static QCoro::Task<SelectionProbeResult> readSelection(Accessibility &accessibility);
    // Whether `element` accepts text: an editable role (text field, text area, combo box), else a
    // selection that can be written, else an editable ancestor.
    static QCoro::Task<bool> isEditable(Accessibility &accessibility, AccessibleElementPtr element);

private:
    struct Queue;
    static QCoro::Task<> drain(std::shared_ptr<Queue> queue);

    std::shared_ptr<Queue> m_queue;
};

} // namespace brevilox

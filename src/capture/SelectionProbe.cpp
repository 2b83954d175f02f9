#include "capture/SelectionProbe.h"

#include "capture/AccessibilityTextTarget.h"
#include "base/Completion.h"
#include "base/LogCategories.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <typeinfo>

namespace brevilox {

struct SelectionProbe::Queue {
    explicit Queue(Accessibility &a) : accessibility(a) {}
    Accessibility &accessibility;
    std::deque<Completion<SelectionProbeResult>> waiting;
    bool draining = false;
};

SelectionProbe::SelectionProbe(Accessibility &accessibility) : m_queue(std::make_shared<Queue>(accessibility))
{
}

SelectionProbe::~SelectionProbe() = default;

QCoro::Task<SelectionProbeResult> SelectionProbe::probe()
{
    Completion<SelectionProbeResult> answer;
    m_queue->waiting.push_back(answer);
    if (!m_queue->draining) {
        drain(m_queue);
    }
    SelectionProbeResult result = co_await answer;
    co_return result;
}

// One reader works through the requests in order. Each answer is handed over (and its caller runs
// on up to its next suspension) before the next reading starts, so answers arrive in request order.
QCoro::Task<> SelectionProbe::drain(std::shared_ptr<Queue> queue)
{
    queue->draining = true;
    while (!queue->waiting.empty()) {
        SelectionProbeResult result = SelectionProbeResult::nothingFocused();
        try {
            result = co_await readSelection(queue->accessibility);
        } catch (const std::exception &error) {
            // The interface reports failures as absent values; should anything throw regardless,
            // the caller still gets an answer rather than waiting forever.
            qCWarning(lcCapture) << "probe: the selection reading failed with" << typeid(error).name();
        }
        const Completion<SelectionProbeResult> next = queue->waiting.front();
        queue->waiting.pop_front();
        next.complete(result);
    }
    queue->draining = false;
}

// Every awaited answer is bound to a local before it is tested: g++ 12 miscompiles a co_await inside
// an if-condition once the awaited task really suspends.
QCoro::Task<SelectionProbeResult> SelectionProbe::readSelection(Accessibility &accessibility)
{
    if (!accessibility.isProcessTrusted()) {
        co_return SelectionProbeResult::untrusted();
    }
    const AccessibleElementPtr element = co_await accessibility.focusedElement();
    if (!element) {
        co_return SelectionProbeResult::nothingFocused();
    }
    accessibility.setMessagingTimeout(element, kMessagingTimeout);

    SelectionSnapshot snapshot;
    const std::optional<qint32> pid = co_await accessibility.processId(element);
    snapshot.pid = pid.value_or(0);

    const bool secure = co_await AccessibilityTextTarget::isSecureField(accessibility, element);
    if (secure) {
        snapshot.isSecure = true;
        co_return SelectionProbeResult::of(snapshot);
    }

    const std::optional<TextRange> range = co_await accessibility.selectedRange(element);
    if (!range) {
        co_return SelectionProbeResult::of(snapshot);
    }
    snapshot.selectedLength = static_cast<int>(
        std::clamp<qint64>(range->length, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (range->length < 1) {
        co_return SelectionProbeResult::of(snapshot);
    }

    snapshot.isEditable = co_await isEditable(accessibility, element);
    snapshot.selectionRect = co_await accessibility.boundsForRange(element, *range);
    snapshot.elementFrame = co_await accessibility.frame(element);
    co_return SelectionProbeResult::of(snapshot);
}

QCoro::Task<bool> SelectionProbe::isEditable(Accessibility &accessibility, AccessibleElementPtr element)
{
    using Role = Accessibility::Role;
    const Role role = co_await accessibility.role(element);
    if (role == Role::TextField || role == Role::TextArea || role == Role::ComboBox) {
        co_return true;
    }
    const bool settable = co_await accessibility.isSelectedTextSettable(element);
    if (settable) {
        co_return true;
    }
    // Text inside an editable element, e.g. a paragraph of a rich-text editor.
    const bool insideEditable = co_await accessibility.hasEditableAncestor(element);
    co_return insideEditable;
}

} // namespace brevilox

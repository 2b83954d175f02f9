#pragma once

#include "platform/AccessibleElement.h"

#include <QCoro/QCoroTask>
#include <QRectF>
#include <QString>

#include <chrono>
#include <optional>

namespace brevilox {

// A text range as elements report it: start and length in characters.
struct TextRange {
    qint64 location = 0;
    qint64 length = 0;
    bool operator==(const TextRange &) const = default;
};

// The platform's accessibility interface, in the app's own vocabulary: attribute names and role
// strings are "AXRole", "AXSubrole", "AXSelectedText", "AXValue"…, and a password field reports the
// role "AXSecureTextField" (implementations map their own roles onto these).
//
// Everything that talks to another application is a task: it may wait up to the element's
// messaging time-out, and the caller's thread must stay free meanwhile. Tasks complete on the
// thread that started them. Every failure (no answer, wrong type, element gone) comes back as an
// absent value or `false`; nothing throws.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Whether this process may read and write other applications' elements (on Linux: the
    // session's accessibility bus is enabled). Answers from local state, afresh on every call.
    virtual bool isProcessTrusted() const = 0;
    // Asks the system to grant the permission, showing its prompt where it has one. Does not wait
    // for the user; the answer comes through isProcessTrusted() later.
    virtual void requestTrust() = 0;

    // Asks the application with process id `pid` to expose its accessibility tree to assistive
    // clients ("AXManualAccessibility" = true on its application element). True when accepted.
    virtual QCoro::Task<bool> setManualAccessibility(qint32 pid) = 0;

    // The system-wide focused element; empty when there is none or it cannot be read.
    virtual QCoro::Task<AccessibleElementPtr> focusedElement() = 0;
    // The process id of the application that owns `element`.
    virtual QCoro::Task<std::optional<qint32>> processId(AccessibleElementPtr element) = 0;
    // A string attribute ("AXRole", "AXSubrole", "AXSelectedText", "AXValue"…); absent on any error
    // or when the value is not a string.
    virtual QCoro::Task<std::optional<QString>> stringAttribute(AccessibleElementPtr element, QString attribute) = 0;
    // "AXSelectedTextRange": the selection, or the caret as a range of length 0.
    virtual QCoro::Task<std::optional<TextRange>> selectedRange(AccessibleElementPtr element) = 0;
    // Whether `attribute` can be written; false when the question cannot be answered.
    virtual QCoro::Task<bool> isAttributeSettable(AccessibleElementPtr element, QString attribute) = 0;
    // Writes "AXSelectedText": replaces the element's current selection with `text`. True when the
    // element reported success (a write that timed out reports false, even if it landed later).
    // With `expectedSelection`, nothing is written (false) unless the selection still holds exactly
    // that text: a selection the user changed since it was read is never overwritten blindly.
    virtual QCoro::Task<bool> setSelectedText(AccessibleElementPtr element, QString text,
                                              std::optional<QString> expectedSelection) = 0;

    // How long any single message to `element` may wait for its application from now on.
    virtual void setMessagingTimeout(const AccessibleElementPtr &element, std::chrono::milliseconds timeout) = 0;

    // "AXBoundsForRange": the screen rectangle of `range`, in Qt's global logical coordinates.
    virtual QCoro::Task<std::optional<QRectF>> boundsForRange(AccessibleElementPtr element, TextRange range) = 0;
    // "AXPosition" and "AXSize" together, in Qt's global logical coordinates; absent unless both
    // can be read.
    virtual QCoro::Task<std::optional<QRectF>> frame(AccessibleElementPtr element) = 0;
};

} // namespace brevilox

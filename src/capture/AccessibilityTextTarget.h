#pragma once

#include "capture/FieldState.h"
#include "capture/TextTarget.h"
#include "platform/Accessibility.h"
#include "platform/Workspace.h"

#include <optional>

namespace brevilox {

// Reads the selected text of the focused element of the frontmost application through the
// accessibility interface and writes a replacement into it. Keeps nothing between calls; the
// platform objects it is given must outlive it and every task it started.
class AccessibilityTextTarget final : public TextTarget {
public:
    // How long one message to the element may wait: while capturing, and while re-reading a field
    // that readField() had to look up itself.
    static constexpr std::chrono::milliseconds captureTimeout{2000};
    static constexpr std::chrono::milliseconds readFieldTimeout{1000};

    AccessibilityTextTarget(Accessibility &accessibility, Workspace &workspace);

    // Throws accessibilityNotTrusted, noFocusedElement, secureField or emptySelection.
    QCoro::Task<CapturedText> capture() override;
    // Throws writeFailed or secureField. Does not verify the write (the capture service does).
    QCoro::Task<> apply(QString text, CapturedText captured) override;

    // Where text would be written when nothing could be captured: a record with empty text and
    // source `clipboard` for the frontmost application (with its focused element when that
    // belongs to it and has a selection or caret). Absent when untrusted, when no application or
    // this process is in front, or when the focused element belongs elsewhere, is a password field
    // or has no selected range.
    QCoro::Task<std::optional<CapturedText>> findInsertionPoint();
    // The current value and selection of the field a record came from (for a record without an
    // element: the focused element, only when it belongs to the record's application). Absent when
    // it cannot be read.
    QCoro::Task<std::optional<FieldState>> readField(CapturedText captured);

    // Whether `element` is a password field.
    static QCoro::Task<bool> isSecureField(Accessibility &accessibility, AccessibleElementPtr element);

    // The focused element, looked for only where there can be one: null at once for a process the
    // accessibility registry does not know (a process that cannot be told is looked in).
    static QCoro::Task<AccessibleElementPtr> focusedElementIn(Accessibility &accessibility, std::optional<qint32> pid);
    // Whether the frontmost application, asked now, is one the registry does not know. False when
    // there is none or when that cannot be told.
    bool frontmostIsOutsideAccessibility() const;

private:
    Accessibility &m_accessibility;
    Workspace &m_workspace;
};

} // namespace brevilox

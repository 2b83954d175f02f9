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

// The platform's accessibility interface: one typed question per call.
//
// Everything that talks to another application is a task: it may wait up to the element's
// messaging time-out, and the caller's thread must stay free meanwhile. Tasks complete on the
// thread that started them. Every failure (no answer, wrong type, element gone) comes back as an
// absent value, `Role::Unknown` or `false`; nothing throws.
class Accessibility {
public:
    // The roles the capture logic tells apart; implementations map their own roles onto these.
    enum class Role {
        Unknown,       // the role could not be read
        PasswordField, // text that is never read nor written
        TextField,     // single-line editable text
        TextArea,      // multi-line text: editors, documents, terminals, editable paragraphs
        ComboBox,      // a choice with an editable text part
        Other,         // anything else: buttons, static text, web documents…
    };

    virtual ~Accessibility() = default;

    // Whether this process may read and write other applications' elements (on Linux: the
    // session's accessibility bus is enabled). Answers from local state, afresh on every call.
    virtual bool isProcessTrusted() const = 0;
    // Asks the system to grant the permission, showing its prompt where it has one. Does not wait
    // for the user; the answer comes through isProcessTrusted() later.
    virtual void requestTrust() = 0;

    // Whether the application of process `pid` is one the accessibility registry knows: only such
    // an application has elements to find, so for any other a look for the focused element can
    // only come back empty. Absent when that cannot be told now (the registry's list is not read
    // yet, or not current); callers then look as if it were known. Answered from a list the
    // implementation keeps current, without waiting on anyone.
    virtual std::optional<bool> isKnownApplication(qint32 pid) const
    {
        (void)pid;
        return std::nullopt;
    }

    // The system-wide focused element; empty when there is none or it cannot be read.
    virtual QCoro::Task<AccessibleElementPtr> focusedElement() = 0;
    // The focused element as focusedElement() finds it, for a capture that reads its selection
    // next: an implementation may read the selected text in the same look, and selectedText() then
    // answers its first question about the element from that, without asking again.
    virtual QCoro::Task<AccessibleElementPtr> focusedElementForCapture() { return focusedElement(); }
    // The process id of the application that owns `element`.
    virtual QCoro::Task<std::optional<qint32>> processId(AccessibleElementPtr element) = 0;
    // What kind of element `element` is.
    virtual QCoro::Task<Role> role(AccessibleElementPtr element) = 0;
    // The selected text: empty when nothing is selected; absent when it cannot be read, or when it
    // is only a piece of a selection that spans several elements.
    virtual QCoro::Task<std::optional<QString>> selectedText(AccessibleElementPtr element) = 0;
    // The element's whole text; absent when it has none or it cannot be read.
    virtual QCoro::Task<std::optional<QString>> text(AccessibleElementPtr element) = 0;
    // The selection, or the caret as a range of length 0.
    virtual QCoro::Task<std::optional<TextRange>> selectedRange(AccessibleElementPtr element) = 0;
    // Whether `element` is known to hold no text at all (a button, a check box, a slider…): a copy
    // there cannot give any. False when unsure. Answered from what is already known of the element,
    // without asking its application.
    virtual bool holdsNoText(const AccessibleElementPtr &element) const
    {
        (void)element;
        return false;
    }
    // Whether setSelectedText() can write into `element`; false when the question cannot be
    // answered.
    virtual QCoro::Task<bool> isSelectedTextSettable(AccessibleElementPtr element) = 0;
    // Whether an ancestor of `element` (within a few levels) is editable, e.g. the rich-text editor
    // a paragraph belongs to.
    virtual QCoro::Task<bool> hasEditableAncestor(AccessibleElementPtr element) = 0;
    // Replaces the element's current selection with `text`. True when the element reported success
    // (a write that timed out reports false, even if it landed later). With `expectedSelection`,
    // nothing is written (false) unless the selection still holds exactly that text: a selection
    // the user changed since it was read is never overwritten blindly.
    virtual QCoro::Task<bool> setSelectedText(AccessibleElementPtr element, QString text,
                                              std::optional<QString> expectedSelection) = 0;

    // How long any single message to `element` may wait for its application from now on.
    virtual void setMessagingTimeout(const AccessibleElementPtr &element, std::chrono::milliseconds timeout) = 0;

    // The screen rectangle of `range`, in Qt's global logical coordinates.
    virtual QCoro::Task<std::optional<QRectF>> boundsForRange(AccessibleElementPtr element, TextRange range) = 0;
    // The element's position and size together, in Qt's global logical coordinates; absent unless
    // both can be read.
    virtual QCoro::Task<std::optional<QRectF>> frame(AccessibleElementPtr element) = 0;
};

} // namespace brevilox

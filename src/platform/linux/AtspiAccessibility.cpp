#include "platform/linux/AtspiAccessibility.h"

#include "base/Completion.h"
#include "platform/linux/AtspiElement.h"
#include "platform/linux/AtspiGeometry.h"
#include "platform/linux/AtspiRoleMap.h"
#include "platform/linux/AtspiTextAccess.h"
#include "platform/linux/AtspiThread.h"

#include <QCoreApplication>
#include <QPointer>

namespace brevilox {

namespace {

template<typename T>
QCoro::Task<T> readyAnswer(T answer)
{
    co_return answer;
}

template<typename T>
QCoro::Task<T> awaitCompletion(Completion<T> done)
{
    T result = co_await done;
    co_return result;
}

// A job for the AT-SPI thread that answers `read(accessible)` for the element, or `fallback` when
// the element is empty or not ours. Built outside any coroutine: GCC 12 miscompiles lambdas that
// capture a coroutine's parameters.
template<typename T, typename Read>
std::function<T()> withElement(AccessibleElementPtr element, T fallback, Read read)
{
    return [element = std::move(element), fallback = std::move(fallback), read]() -> T {
        AtspiElement *atspi = AtspiElement::use(element);
        if (!atspi) {
            return fallback;
        }
        return read(*atspi);
    };
}

std::optional<TextRange> selectedRangeOf(AtspiElement &element)
{
    const std::optional<AtspiTextAccess::Selection> selection = AtspiTextAccess::selection(element);
    if (!selection) {
        return std::nullopt;
    }
    return TextRange{selection->start, selection->end - selection->start};
}

std::function<std::optional<QRectF>()> rangeExtentsJob(AccessibleElementPtr element, TextRange range)
{
    return withElement<std::optional<QRectF>>(std::move(element), std::nullopt, [range](AtspiElement &atspi) {
        return AtspiGeometry::rangeExtents(atspi.accessible(), range);
    });
}

} // namespace

AtspiAccessibility::AtspiAccessibility(QObject *parent) : QObject(parent)
{
    AtspiThread::instance(); // connect to the accessibility bus early, off this thread
}

AtspiAccessibility::~AtspiAccessibility() = default;

bool AtspiAccessibility::isProcessTrusted() const { return m_status.isEnabled(); }

void AtspiAccessibility::requestTrust() { m_status.enable(); }

std::optional<bool> AtspiAccessibility::isKnownApplication(qint32 pid) const
{
    return AtspiThread::instance().applications().knows(pid);
}

template<typename T>
QCoro::Task<T> AtspiAccessibility::onAtspiThread(std::function<T()> job)
{
    // Not a coroutine itself, so that no lambda captures a coroutine parameter (GCC 12 gets those
    // wrong). The answer comes back through the application object's thread (the UI thread), which
    // outlives every task; the caller may be gone by then, and nothing after the await touches it.
    Completion<T> done;
    // Guarded: a job still running while the application object goes away at exit posts nowhere.
    QPointer<QCoreApplication> home = QCoreApplication::instance();
    AtspiThread::instance().post([job = std::move(job), done, home] {
        auto result = std::make_shared<T>(job());
        if (home) {
            QMetaObject::invokeMethod(home.data(), [done, result] { done.complete(std::move(*result)); },
                                      Qt::QueuedConnection);
        }
    });
    return awaitCompletion(done);
}

// The focused element, made on the AT-SPI thread; with `readSelection`, its selected text is read
// in the same job (never a password field's, nor a control's that holds no text).
static std::function<AccessibleElementPtr()> focusJob(bool readSelection)
{
    return [readSelection]() -> AccessibleElementPtr {
        AtspiThread &thread = AtspiThread::instance();
        if (!thread.isConnected()) {
            return {};
        }
        AtspiFocus::Focused focused = thread.focus().focusedObject();
        if (!focused.accessible) {
            return {};
        }
        auto element =
            std::make_shared<AtspiElement>(std::move(focused.accessible), std::move(focused.states), focused.role);
        thread.focus().rememberRole(element->accessible(), element->role());
        if (readSelection && AtspiRoleMap::roleOf(*element) != Accessibility::Role::PasswordField &&
            !AtspiAccessibility::holdsNoTextOf(*element)) {
            const AccessibleElementPtr handle = element;
            AtspiElement::use(handle); // its time-out for the read
            element->setPrefetchedSelectedText(AtspiTextAccess::selectedText(*element));
        }
        return element;
    };
}

QCoro::Task<AccessibleElementPtr> AtspiAccessibility::focusedElement()
{
    return onAtspiThread<AccessibleElementPtr>(focusJob(false));
}

// One trip for a capture: the element and its selection together.
QCoro::Task<AccessibleElementPtr> AtspiAccessibility::focusedElementForCapture()
{
    return onAtspiThread<AccessibleElementPtr>(focusJob(true));
}

// The element's owner, role and writability were read when it was made: answered here, at once.
QCoro::Task<std::optional<qint32>> AtspiAccessibility::processId(AccessibleElementPtr element)
{
    const AtspiElement *atspi = AtspiElement::of(element);
    co_return atspi ? atspi->facts().processId : std::nullopt;
}

QCoro::Task<Accessibility::Role> AtspiAccessibility::role(AccessibleElementPtr element)
{
    const AtspiElement *atspi = AtspiElement::of(element);
    co_return atspi ? AtspiRoleMap::roleOf(*atspi) : Role::Unknown;
}

QCoro::Task<std::optional<QString>> AtspiAccessibility::selectedText(AccessibleElementPtr element)
{
    if (const AtspiElement *atspi = AtspiElement::of(element)) {
        if (std::optional<QString> prefetched = atspi->takePrefetchedSelectedText()) {
            return readyAnswer(std::move(prefetched));
        }
    }
    return onAtspiThread(
        withElement<std::optional<QString>>(std::move(element), std::nullopt, AtspiTextAccess::selectedText));
}

QCoro::Task<std::optional<QString>> AtspiAccessibility::text(AccessibleElementPtr element)
{
    return onAtspiThread(withElement<std::optional<QString>>(std::move(element), std::nullopt, AtspiTextAccess::text));
}

QCoro::Task<std::optional<TextRange>> AtspiAccessibility::selectedRange(AccessibleElementPtr element)
{
    return onAtspiThread(withElement<std::optional<TextRange>>(std::move(element), std::nullopt, selectedRangeOf));
}

// Controls whose role leaves no room for text, and only when they offer no Text interface either:
// anything that might show a selection (lists, canvases, documents, unknown roles) is left to the
// copy.
bool AtspiAccessibility::holdsNoText(const AccessibleElementPtr &element) const
{
    const AtspiElement *atspi = AtspiElement::of(element);
    return atspi && holdsNoTextOf(*atspi);
}

bool AtspiAccessibility::holdsNoTextOf(const AtspiElement &element)
{
    if (!element.role() || element.facts().text) {
        return false;
    }
    switch (*element.role()) {
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_SLIDER:
    case ATSPI_ROLE_SCROLL_BAR:
    case ATSPI_ROLE_PROGRESS_BAR:
    case ATSPI_ROLE_PAGE_TAB:
        return true;
    default:
        return false;
    }
}

QCoro::Task<bool> AtspiAccessibility::isSelectedTextSettable(AccessibleElementPtr element)
{
    const AtspiElement *atspi = AtspiElement::of(element);
    co_return atspi && AtspiTextAccess::isWritable(*atspi);
}

QCoro::Task<bool> AtspiAccessibility::hasEditableAncestor(AccessibleElementPtr element)
{
    return onAtspiThread(withElement(std::move(element), false, AtspiTextAccess::hasEditableAncestor));
}

QCoro::Task<bool> AtspiAccessibility::setSelectedText(AccessibleElementPtr element, QString text,
                                                      std::optional<QString> expectedSelection)
{
    return onAtspiThread(withElement(std::move(element), false,
                                     [text = std::move(text), expected = std::move(expectedSelection)](
                                         AtspiElement &atspi) {
                                         return AtspiTextAccess::replaceSelection(atspi, text, expected);
                                     }));
}

void AtspiAccessibility::setMessagingTimeout(const AccessibleElementPtr &element, std::chrono::milliseconds timeout)
{
    if (auto *atspi = dynamic_cast<AtspiElement *>(element.get())) {
        atspi->setTimeout(timeout);
    }
}

QCoro::Task<std::optional<QRectF>> AtspiAccessibility::boundsForRange(AccessibleElementPtr element, TextRange range)
{
    const std::optional<QRectF> devicePixels = co_await onAtspiThread(rangeExtentsJob(std::move(element), range));
    if (!devicePixels) {
        co_return std::nullopt;
    }
    co_return AtspiGeometry::toLogical(*devicePixels);
}

QCoro::Task<std::optional<QRectF>> AtspiAccessibility::frame(AccessibleElementPtr element)
{
    const std::optional<QRectF> devicePixels = co_await onAtspiThread(
        withElement<std::optional<QRectF>>(std::move(element), std::nullopt,
                                           [](AtspiElement &atspi) { return AtspiGeometry::extents(atspi.accessible()); }));
    if (!devicePixels) {
        co_return std::nullopt;
    }
    co_return AtspiGeometry::toLogical(*devicePixels);
}

} // namespace brevilox

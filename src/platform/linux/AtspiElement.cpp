#include "platform/linux/AtspiElement.h"

#include "platform/linux/AtspiThread.h"

namespace brevilox {

AtspiElement::AtspiElement(GObjectPtr<AtspiAccessible> accessible) : m_accessible(accessible.release()) {}

AtspiElement::~AtspiElement()
{
    // The last holder may be any thread (usually the UI thread); libatspi is touched on its own.
    AtspiThread::instance().post([reference = m_accessible] { g_object_unref(reference); });
}

void AtspiElement::setTimeout(std::chrono::milliseconds timeout)
{
    m_timeoutMs = static_cast<int>(timeout.count());
}

AtspiAccessible *AtspiElement::use(const AccessibleElementPtr &element)
{
    const auto *atspi = dynamic_cast<const AtspiElement *>(element.get());
    if (!atspi) {
        return nullptr;
    }
    atspi_set_timeout(atspi->m_timeoutMs.load(), 0);
    return atspi->m_accessible;
}

} // namespace brevilox

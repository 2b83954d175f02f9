#pragma once

#include "platform/Accessibility.h"
#include "platform/linux/AtspiBusStatus.h"

#include <QObject>

#include <functional>

namespace brevilox {

class AtspiElement;

// Accessibility over AT-SPI 2. Every AT-SPI call runs on the process's one AT-SPI thread
// (AtspiThread); tasks post their work there and resume on the UI thread, so an application that
// does not answer holds up only the AT-SPI thread, and only for the element's messaging time-out.
//
// The work is shared out: AtspiBusStatus answers trust, AtspiFocus finds the focused object,
// AtspiRoleMap names roles, AtspiTextAccess reads and writes text and selections, AtspiGeometry
// measures rectangles (converted from the bus's device pixels to Qt's global logical
// coordinates), and AtspiElement is the handle that keeps an accessible alive.
class AtspiAccessibility final : public QObject, public Accessibility {
    Q_OBJECT
public:
    explicit AtspiAccessibility(QObject *parent = nullptr);
    ~AtspiAccessibility() override;

    bool isProcessTrusted() const override;
    void requestTrust() override;
    // From the registry's list, kept current on the AT-SPI thread (AtspiApplicationRegistry).
    std::optional<bool> isKnownApplication(qint32 pid) const override;
    QCoro::Task<AccessibleElementPtr> focusedElement() override;
    QCoro::Task<AccessibleElementPtr> focusedElementForCapture() override;
    QCoro::Task<std::optional<qint32>> processId(AccessibleElementPtr element) override;
    QCoro::Task<Role> role(AccessibleElementPtr element) override;
    QCoro::Task<std::optional<QString>> selectedText(AccessibleElementPtr element) override;
    QCoro::Task<std::optional<QString>> text(AccessibleElementPtr element) override;
    QCoro::Task<std::optional<TextRange>> selectedRange(AccessibleElementPtr element) override;
    bool holdsNoText(const AccessibleElementPtr &element) const override;
    static bool holdsNoTextOf(const AtspiElement &element);
    QCoro::Task<bool> isSelectedTextSettable(AccessibleElementPtr element) override;
    QCoro::Task<bool> hasEditableAncestor(AccessibleElementPtr element) override;
    QCoro::Task<bool> setSelectedText(AccessibleElementPtr element, QString text,
                                      std::optional<QString> expectedSelection) override;
    void setMessagingTimeout(const AccessibleElementPtr &element, std::chrono::milliseconds timeout) override;
    QCoro::Task<std::optional<QRectF>> boundsForRange(AccessibleElementPtr element, TextRange range) override;
    QCoro::Task<std::optional<QRectF>> frame(AccessibleElementPtr element) override;

private:
    template<typename T>
    static QCoro::Task<T> onAtspiThread(std::function<T()> job);

    AtspiBusStatus m_status;
};

} // namespace brevilox

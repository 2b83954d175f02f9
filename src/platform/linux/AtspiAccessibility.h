#pragma once

#include "platform/Accessibility.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>

namespace brevilox {

// Accessibility over AT-SPI 2. Every AT-SPI call runs on the process's one AT-SPI thread
// (AtspiThread); tasks post their work there and resume on the thread that owns this object (the UI
// thread), so an application that does not answer holds up only the AT-SPI thread, and only for
// the element's messaging time-out.
//
// Trust is the session's accessibility switch (org.a11y.Status.IsEnabled on org.a11y.Bus): Qt
// applications expose nothing until it is on. It is read at construction, kept current from the
// bus's PropertiesChanged signal and re-read in the background on every question, so answering
// never waits on another process.
//
// Roles are reported in the app's vocabulary: a password field is "AXSecureTextField", a
// single-line text "AXTextField", a multi-line one "AXTextArea", a combo box "AXComboBox". Text
// offsets are AT-SPI's (characters). Rectangles are converted from the bus's device pixels to Qt's
// global logical coordinates.
class AtspiAccessibility final : public QObject, public Accessibility {
    Q_OBJECT
public:
    // Applies to elements nobody set a time-out for, and to the focus lookup.
    static constexpr std::chrono::milliseconds defaultTimeout{2000};
    // Per message while walking applications and windows in search of the focused element, and
    // for the whole walk.
    static constexpr std::chrono::milliseconds walkMessageTimeout{500};
    static constexpr std::chrono::milliseconds walkBudget{2000};

    explicit AtspiAccessibility(QObject *parent = nullptr);
    ~AtspiAccessibility() override;

    bool isProcessTrusted() const override;
    void requestTrust() override;
    QCoro::Task<bool> setManualAccessibility(qint32 pid) override;
    QCoro::Task<AccessibleElementPtr> focusedElement() override;
    QCoro::Task<std::optional<qint32>> processId(AccessibleElementPtr element) override;
    QCoro::Task<std::optional<QString>> stringAttribute(AccessibleElementPtr element, QString attribute) override;
    QCoro::Task<std::optional<TextRange>> selectedRange(AccessibleElementPtr element) override;
    QCoro::Task<bool> isAttributeSettable(AccessibleElementPtr element, QString attribute) override;
    QCoro::Task<bool> setSelectedText(AccessibleElementPtr element, QString text,
                                      std::optional<QString> expectedSelection) override;
    void setMessagingTimeout(const AccessibleElementPtr &element, std::chrono::milliseconds timeout) override;
    QCoro::Task<std::optional<QRectF>> boundsForRange(AccessibleElementPtr element, TextRange range) override;
    QCoro::Task<std::optional<QRectF>> frame(AccessibleElementPtr element) override;

    // Device pixels of the bus to Qt's global logical coordinates (each screen keeps its top-left;
    // distances within it shrink by its device pixel ratio).
    static QRectF toLogical(const QRectF &devicePixels);

private slots:
    void onStatusPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    template<typename T>
    QCoro::Task<T> onAtspiThread(std::function<T()> job);
    void refreshTrust() const;

    mutable bool m_trusted = false;
    mutable bool m_refreshing = false;
};

} // namespace brevilox

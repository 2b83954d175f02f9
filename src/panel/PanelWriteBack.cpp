#include "panel/PanelWriteBack.h"

#include "capture/TextCaptureError.h"
#include "base/LogCategories.h"
#include "core/i18n/Localization.h"
#include "panel/PanelViewModel.h"

#include <QPointer>

#include <typeinfo>

namespace brevilox {

PanelWriteBack::PanelWriteBack(PanelViewModel &model, TextCaptureService &captureService, Pasteboard &pasteboard)
    : m_model(model), m_captureService(captureService), m_pasteboard(pasteboard)
{
}

void PanelWriteBack::copy()
{
    const QString text = m_model.resultText();
    if (text.isEmpty()) {
        return;
    }
    m_pasteboard.clear();
    m_pasteboard.writeItems({PasteboardItem{PasteboardEntry{QString::fromLatin1(Pasteboard::stringType), text.toUtf8()}}});
    m_model.showToast(localized(QStringLiteral("Copied")));
}

QCoro::Task<> PanelWriteBack::apply()
{
    // The Apply button and its shortcut can both fire before the panel hides: one paste only.
    if (m_isApplying || !m_model.captured() || m_model.resultText().isEmpty() || m_model.isLoading()) {
        co_return;
    }
    m_isApplying = true;
    const quint64 session = m_model.currentSessionNumber();
    const QString text = m_model.resultText();
    const CapturedText target = *m_model.captured();
    // The write-back lives inside the view model: while the model is there, so is `this`.
    QPointer<PanelViewModel> model(&m_model);

    m_model.setApplyMessage(std::nullopt);
    if (m_hidePanel) {
        try {
            co_await m_hidePanel();
        } catch (const std::exception &error) {
            // Focus may not have come back; the capture service's own frontmost check decides.
            qCWarning(lcPanel) << "apply: hiding the panel failed:" << typeid(error).name();
        }
    }
    if (!model) {
        co_return;
    }
    if (!m_model.isCurrent(session)) {
        // Closed (or reopened on a new session) while hiding: the answer is no longer wanted.
        m_isApplying = false;
        co_return;
    }

    bool failed = false;
    std::optional<TextCaptureError> captureError;
    try {
        co_await m_captureService.apply(text, target);
    } catch (const TextCaptureError &error) {
        failed = true;
        captureError = error;
        qCDebug(lcPanel) << "apply: not written:" << error.code();
    } catch (const AppError &error) {
        failed = true;
        qCWarning(lcPanel) << "apply: failed:" << error.domain() << error.code();
    } catch (const std::exception &error) {
        failed = true;
        qCWarning(lcPanel) << "apply: failed:" << typeid(error).name();
    }
    if (!model) {
        co_return;
    }
    m_isApplying = false;
    if (!m_model.isCurrent(session)) {
        // A newer session owns the panel now: neither close it nor show this session's message.
        co_return;
    }
    if (!failed) {
        m_model.closePanel();
        co_return;
    }
    if (captureError && captureError->kind() == TextCaptureError::Kind::AppNoLongerFrontmost) {
        const QString appName = captureError->appName().value_or(localized(QStringLiteral("mac.apply.theApp")));
        m_model.setApplyMessage(localizedFormat(QStringLiteral("mac.apply.switchBack"), appName));
    } else if (captureError && captureError->kind() == TextCaptureError::Kind::SecureField) {
        m_model.setApplyMessage(localized(QStringLiteral("mac.panel.passwordField")));
    } else if (captureError && captureError->kind() == TextCaptureError::Kind::CopiedForManualPaste) {
        m_model.setApplyMessage(localized(QStringLiteral("mac.apply.copiedForTerminal")));
    } else {
        m_model.setApplyMessage(localized(QStringLiteral("mac.apply.failed")));
    }
    emit m_model.showRequested();
}

} // namespace brevilox

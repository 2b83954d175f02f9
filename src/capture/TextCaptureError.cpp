#include "capture/TextCaptureError.h"

namespace brevilox {

QString TextCaptureError::description() const
{
    switch (m_kind) {
    case Kind::AppNoLongerFrontmost:
        return QStringLiteral("The source application is no longer frontmost: ") + m_appName.value_or(QStringLiteral("(unnamed)"));
    case Kind::AccessibilityNotTrusted:
        return QStringLiteral("Accessibility access is not granted");
    case Kind::NoFocusedElement:
        return QStringLiteral("No focused element with readable selected text");
    case Kind::EmptySelection:
        return QStringLiteral("Nothing is selected");
    case Kind::SecureField:
        return QStringLiteral("The focused element is a secure text field");
    case Kind::WriteFailed:
        return QStringLiteral("The text could not be written back");
    case Kind::CopiedForManualPaste:
        return QStringLiteral("The target takes no simulated paste; the text was copied for the user to paste");
    }
    return {};
}

} // namespace brevilox

#pragma once

#include "base/AppError.h"

#include <optional>

namespace brevilox {

// Why a capture or a write-back failed. Told apart by kind only; the descriptions are for logs.
class TextCaptureError final : public AppError {
public:
    enum class Kind {
        AppNoLongerFrontmost,    // at write-back the source application is no longer in front
        AccessibilityNotTrusted, // the process lacks the accessibility permission
        NoFocusedElement,        // no focused element, or nothing selected can be read from it
        EmptySelection,          // a caret but nothing selected
        SecureField,             // the focused element is a password field
        WriteFailed,             // the text could not be written back
        CopiedForManualPaste,    // the target takes no simulated paste (a terminal that would turn
                                 // the chord into a signal): the text waits on the clipboard instead
    };

    static TextCaptureError appNoLongerFrontmost(std::optional<QString> appName)
    {
        return TextCaptureError(Kind::AppNoLongerFrontmost, std::move(appName));
    }
    static TextCaptureError accessibilityNotTrusted() { return TextCaptureError(Kind::AccessibilityNotTrusted); }
    static TextCaptureError noFocusedElement() { return TextCaptureError(Kind::NoFocusedElement); }
    static TextCaptureError emptySelection() { return TextCaptureError(Kind::EmptySelection); }
    static TextCaptureError secureField() { return TextCaptureError(Kind::SecureField); }
    static TextCaptureError writeFailed() { return TextCaptureError(Kind::WriteFailed); }
    static TextCaptureError copiedForManualPaste() { return TextCaptureError(Kind::CopiedForManualPaste); }

    Kind kind() const { return m_kind; }
    // The source application's name, for appNoLongerFrontmost.
    const std::optional<QString> &appName() const { return m_appName; }

    // Same kind; for appNoLongerFrontmost also the same name (two absent names are equal).
    bool operator==(const TextCaptureError &other) const
    {
        return m_kind == other.m_kind && (m_kind != Kind::AppNoLongerFrontmost || m_appName == other.m_appName);
    }

    QString description() const override;
    QString domain() const override { return QStringLiteral("TextCaptureError"); }
    int code() const override { return static_cast<int>(m_kind); }

private:
    explicit TextCaptureError(Kind kind, std::optional<QString> appName = std::nullopt)
        : m_kind(kind), m_appName(std::move(appName))
    {
    }

    Kind m_kind;
    std::optional<QString> m_appName;
};

} // namespace brevilox

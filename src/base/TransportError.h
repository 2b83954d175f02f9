#pragma once

#include "base/AppError.h"

namespace brevilox {

// A request that got no usable HTTP answer: the connection failed, dropped or timed out (an answer
// cut short counts as dropped), the caller cancelled it, or the answer outgrew the size any real
// answer has. Backend clients wrap it in their own error types.
class TransportError final : public AppError {
public:
    enum class Kind { TimedOut, CannotConnect, ConnectionLost, Cancelled, Other, AnswerTooLarge };

    TransportError(Kind kind, QString detail = {});

    Kind kind() const { return m_kind; }
    QString description() const override;
    QString domain() const override { return QStringLiteral("TransportError"); }
    int code() const override { return static_cast<int>(m_kind); }

private:
    Kind m_kind;
    QString m_detail;
};

} // namespace brevilox

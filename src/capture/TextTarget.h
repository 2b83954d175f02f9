#pragma once

#include "capture/CapturedText.h"

#include <QCoro/QCoroTask>

namespace brevilox {

// A source and sink of text in another application. Both operations run on the UI thread and
// throw TextCaptureError for their own failures (a caller must still expect other exceptions).
class TextTarget {
public:
    virtual ~TextTarget() = default;

    // Reads the current selection of the frontmost application.
    virtual QCoro::Task<CapturedText> capture() = 0;
    // Writes `text` over the selection the record was taken from.
    virtual QCoro::Task<> apply(QString text, CapturedText captured) = 0;
};

} // namespace brevilox

#pragma once

#include "base/CancellationToken.h"
#include "core/catalogue/TextModifier.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace brevilox {

// How the panel reaches text processing. Catalogue entries travel by their keys: the command's,
// the chosen sub-command's, and per modifier category the chosen options' keys.
class TextProcessing {
public:
    virtual ~TextProcessing() = default;

    // Returns the processed text; throws ProcessingError only. `previousResult` is the answer
    // being replaced and only matters on a retry. Cancelling `cancel` aborts the request (the
    // call then throws ProcessingError::networkError).
    virtual QCoro::Task<QString> processText(QString command, std::optional<QString> parameter, QString text,
                                             QList<TextModifier> modifiers, bool isRetry,
                                             std::optional<QString> previousResult,
                                             CancellationToken cancel = {}) = 0;
};

} // namespace brevilox

#pragma once

#include "base/CancellationToken.h"
#include "core/catalogue/CommandSelectionModel.h"
#include "core/catalogue/TextModifier.h"
#include "core/backend/TextProcessing.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

namespace brevilox {

class PanelViewModel;

// Runs the selected command on the captured text and keeps the one-answer cache: the choice the
// last run was made with and the answer the backend gave, so that going back to the same choice
// shows that answer again and an edited answer is never thrown away by a pick. A run that is
// cancelled (reset, newer run, panel closed) drops its late outcome.
//
// Part of PanelViewModel: it lives inside the view model and writes the view model's state.
class PanelRunner final {
public:
    // Identifies one run: the command, the chosen sub-command, and per modifier category the keys
    // of the chosen options sorted ascending (so the order of choosing does not matter).
    struct RunSignature {
        QString command;
        std::optional<QString> language;
        QMap<QString, QStringList> modifiers;
        bool operator==(const RunSignature &) const = default;
    };

    PanelRunner(PanelViewModel &model, CommandSelectionModel &selection, TextProcessing &processor);
    ~PanelRunner();
    PanelRunner(const PanelRunner &) = delete;
    PanelRunner &operator=(const PanelRunner &) = delete;

    // With `holdRequest` the screen shows the run at once, but its request waits for
    // startHeldRequest() (the panel's first frame): nothing is sent for a run dropped before that.
    void run(bool isRetake, bool holdRequest = false);
    void autoRunIfReady(bool holdRequest = false);
    // Sends the held run's request; nothing when none is held (it was sent, or the run was dropped).
    void startHeldRequest();
    bool holdsRequest() const { return static_cast<bool>(m_heldRequest); }
    void commitSelection();
    // Forgets the run and its answer.
    void reset();
    // Stops the run in flight; its late answer or error is dropped.
    void cancel();
    std::optional<RunSignature> makeRunSignature() const;

    static QList<TextModifier> requestModifiers(const CommandSelectionModel &selection);

private:
    QCoro::Task<> generate(CancellationToken token, QString command, QString text, bool isRetake,
                           std::optional<QString> previousResult, std::optional<QString> previousAnswer);
    // Maps a failed run onto the state. `previousResult` is the text a retake replaced,
    // `previousAnswer` the last answer the backend gave before it.
    void handleError(std::exception_ptr error, const std::optional<QString> &previousResult,
                     const std::optional<QString> &previousAnswer);
    // A failed retake brings the replaced text back and tells why in a toast.
    void restorePrevious(const QString &previousResult, const std::optional<QString> &previousAnswer,
                         const QString &message);

    PanelViewModel &m_model;
    CommandSelectionModel &m_selection;
    TextProcessing &m_processor;

    std::optional<CancellationToken> m_generation;  // the run in flight
    std::function<void()> m_heldRequest;            // its request, while held
    std::optional<RunSignature> m_lastRun;          // the choice of the last run
    std::optional<QString> m_lastGeneratedText;     // the backend's answer to it, as sent
};

} // namespace brevilox

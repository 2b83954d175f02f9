/*
 * Runs the selected command on the captured text and writes the outcome into the view model. run()
 * checks the capture and the selection and clears the previous outcome. It then puts the model on
 * the result screen in a loading state and builds a closure that starts the generate coroutine,
 * either at once or when startHeldRequest is called. Each run gets a fresh CancellationToken kept
 * in m_generation; cancel, reset, a newer run and the destructor cancel it, and generate checks it
 * after the await before writing. m_lastRun and m_lastGeneratedText let commitSelection show the
 * cached answer or keep an edited one instead of sending again. handleError and restorePrevious
 * turn failures into a screen change, an error message or a toast.
 */
#include "panel/PanelRunner.h"

#include "core/auth/KeychainError.h"
#include "base/LogCategories.h"
#include "core/i18n/Localization.h"
#include "core/backend/ProcessingError.h"
#include "panel/PanelViewModel.h"

#include <QPointer>

#include <algorithm>
#include <typeinfo>
#include <utility>

namespace brevilox {

using Screen = PanelViewModel::Screen;

PanelRunner::PanelRunner(PanelViewModel &model, CommandSelectionModel &selection, TextProcessing &processor)
    : m_model(model), m_selection(selection), m_processor(processor)
{
}

PanelRunner::~PanelRunner()
{
    // The late outcome of a run still in flight must find its token cancelled and write nothing.
    if (m_generation) {
        m_generation->cancel();
    }
}

void PanelRunner::reset()
{
    // The run in flight is cancelled before its state is cleared, so its late outcome cannot write
    // into the fresh state.
    cancel();
    m_lastRun.reset();
    m_lastGeneratedText.reset();
    m_model.setResultText(QString());
    m_model.setErrorMessage(std::nullopt);
}

void PanelRunner::cancel()
{
    // Dropping the held closure means a held run never sends its request.
    m_heldRequest = nullptr;
    if (m_generation) {
        m_generation->cancel();
        m_generation.reset();
    }
    // Loading is turned off even when nothing was running.
    m_model.setLoading(false);
}

std::optional<PanelRunner::RunSignature> PanelRunner::makeRunSignature() const
{
    const std::optional<Command> &command = m_selection.selectedCommand();
    if (!command) {
        return std::nullopt;
    }
    // For example, command "rewrite", sub-command "fr" and tone options chosen as [formal, brief]
    // give modifiers {"tone": ["brief", "formal"]}. Choosing them the other way round gives the
    // same sorted list, so the two signatures compare equal.
    RunSignature signature;
    signature.command = command->key;
    if (const std::optional<Command> sub = m_selection.currentSubCommand()) {
        signature.language = sub->key;
    }
    for (const TextModifier &modifier : requestModifiers(m_selection)) {
        QStringList keys = modifier.values;
        std::sort(keys.begin(), keys.end());
        signature.modifiers.insert(modifier.category, keys);
    }
    return signature;
}

// Flattens the selection's modifier map into one TextModifier per category, holding the query keys
// in list order. Categories come in the QMap's key order.
QList<TextModifier> PanelRunner::requestModifiers(const CommandSelectionModel &selection)
{
    QList<TextModifier> modifiers;
    const QMap<QueryCategory, QList<Query>> chosen = selection.modifiersForRequest();
    for (auto it = chosen.constBegin(); it != chosen.constEnd(); ++it) {
        TextModifier modifier{it.key().key, {}};
        for (const Query &query : it.value()) {
            modifier.values.append(query.key);
        }
        modifiers.append(modifier);
    }
    return modifiers;
}

void PanelRunner::run(bool isRetake, bool holdRequest)
{
    const std::optional<Command> command = m_selection.selectedCommand();
    const std::optional<CapturedText> &captured = m_model.captured();
    if (!captured || !command) {
        return;
    }
    // When a sub-command still has to be chosen, only the screen changes; the previous run and its
    // answer are kept.
    if (m_selection.needsSubCommandSelection()) {
        m_model.setScreen(Screen::languagePicker());
        return;
    }
    // An answer the user edited is sent as edited; empty when there is none. Held as a plain string
    // in the request below: GCC 12 at -O3 cannot follow a disengaged optional through the closure.
    const QString previousResult = isRetake ? m_model.resultText() : QString();
    // Kept before the reset clears it: a failed retake hands it back, so an edit stays an edit.
    const std::optional<QString> previousAnswer = m_lastGeneratedText;
    const QString text = captured->text;

    // reset() clears the result text and the cached answer, so both are read into previousResult
    // and previousAnswer before this call.
    reset();
    m_model.setScreen(Screen::result());
    m_model.setLoading(true);
    m_model.setApplyMessage(std::nullopt);
    // The signature is recorded as the run starts. commitSelection therefore compares against the
    // choice still in flight, not only against finished runs.
    m_lastRun = makeRunSignature();

    CancellationToken token;
    // m_generation keeps a copy of the token that the closure passes to generate, so cancel() can
    // reach the token this run checks.
    m_generation = token;
    auto request = [this, token, key = command->key, text, isRetake, previousResult, previousAnswer] {
        // An empty previousResult becomes nullopt. A retake of an empty answer then fails like a
        // first run, with an error message instead of a restore and toast.
        generate(token, key, text, isRetake,
                 previousResult.isEmpty() ? std::nullopt : std::optional<QString>(previousResult), previousAnswer);
    };
    if (holdRequest) {
        m_heldRequest = std::move(request);
    } else {
        request();
    }
}

void PanelRunner::startHeldRequest()
{
    // std::exchange empties m_heldRequest before the call, so a second call finds nothing to send.
    if (std::function<void()> request = std::exchange(m_heldRequest, nullptr)) {
        request();
    }
}

QCoro::Task<> PanelRunner::generate(CancellationToken token, QString command, QString text, bool isRetake,
                                    std::optional<QString> previousResult, std::optional<QString> previousAnswer)
{
    // The runner lives inside the view model: while the model is there, so is `this`.
    QPointer<PanelViewModel> model(&m_model);
    std::optional<QString> parameter;
    // The sub-command and modifiers are read when generate starts. For a held run that is when
    // startHeldRequest is called, not when run() was called.
    if (const std::optional<Command> sub = m_selection.currentSubCommand()) {
        parameter = sub->key;
    }
    const QList<TextModifier> modifiers = requestModifiers(m_selection);

    QString answer;
    std::exception_ptr failure;
    // The failure is kept rather than handled inside the catch, so the cancellation check below
    // runs first for both outcomes.
    try {
        answer = co_await m_processor.processText(command, parameter, text, modifiers, isRetake, previousResult, token);
    } catch (...) {
        failure = std::current_exception();
    }
    // A cancelled run (reset, new run, panel closed) never writes its late outcome.
    if (!model || token.isCancelled()) {
        co_return;
    }
    if (failure) {
        handleError(failure, previousResult, previousAnswer);
    } else if (answer.isEmpty()) {
        const QString message = localized(QStringLiteral("keyboard.result.error.generic"));
        if (previousResult) {
            restorePrevious(*previousResult, previousAnswer, message);
        } else {
            m_model.setErrorMessage(message);
        }
    } else {
        // The answer becomes both the shown text and the cached answer. A later user edit makes
        // the two differ, which commitSelection looks for.
        m_model.setResultText(answer);
        m_lastGeneratedText = answer;
    }
    // Loading ends on every path that was not cancelled, including the switch to the login screen.
    m_model.setLoading(false);
}

void PanelRunner::handleError(std::exception_ptr error, const std::optional<QString> &previousResult,
                              const std::optional<QString> &previousAnswer)
{
    // The error's own description is never shown.
    QString message = localized(QStringLiteral("keyboard.result.error.generic"));
    // Rethrowing dispatches on the error's type. The first matching catch clause wins, so the more
    // specific types are listed first.
    try {
        std::rethrow_exception(error);
    } catch (const ProcessingError &processing) {
        // A missing login sends the user to the login screen, with no message and no restore.
        if (processing.kind() == ProcessingError::Kind::NotAuthenticated) {
            m_model.setScreen(Screen::needLogin());
            return;
        }
        if (processing.kind() == ProcessingError::Kind::RateLimited) {
            message = localized(QStringLiteral("keyboard.result.error.rateLimited"));
        }
    } catch (const KeychainError &keychain) {
        // The user can act on this one: unlock the keyring and run again.
        message = keychain.description();
    } catch (const AppError &other) {
        qCDebug(lcPanel) << "run: failed with" << other.domain() << other.code();
    } catch (const std::exception &other) {
        qCWarning(lcPanel) << "run: failed with" << typeid(other).name();
    }
    if (previousResult) {
        restorePrevious(*previousResult, previousAnswer, message);
    } else {
        m_model.setErrorMessage(message);
    }
}

void PanelRunner::restorePrevious(const QString &previousResult, const std::optional<QString> &previousAnswer,
                                  const QString &message)
{
    // The cached answer is restored together with the text, so a restored edit still differs from
    // m_lastGeneratedText.
    m_model.setResultText(previousResult);
    m_lastGeneratedText = previousAnswer;
    m_model.showToast(message);
}

void PanelRunner::autoRunIfReady(bool holdRequest)
{
    const std::optional<CapturedText> &captured = m_model.captured();
    // An automatic run happens only on the command screen, with text that was not taken from the
    // clipboard.
    if (m_model.screen().kind == Screen::Kind::Command && captured
        && captured->source != CapturedText::Source::Clipboard) {
        run(false, holdRequest);
    }
}

void PanelRunner::commitSelection()
{
    m_model.syncReplySource(m_model.selectedCommandKey());
    const std::optional<CapturedText> &captured = m_model.captured();
    if (!captured) {
        m_model.setScreen(Screen::empty());
        return;
    }
    if (m_lastRun) {
        // The same choice as the last run shows its answer again without a request.
        if (makeRunSignature() == m_lastRun) {
            m_model.setScreen(Screen::result()); // the cached answer again, no request
        } else if (m_lastGeneratedText && m_model.resultText() != *m_lastGeneratedText) {
            m_model.setScreen(Screen::result()); // the user's edit stays, no request
        } else {
            run(false);
        }
        return;
    }
    // With no earlier run, text not from the clipboard runs at once when a command is chosen and
    // no sub-command is pending. Otherwise the command screen lets the user choose.
    if (captured->source != CapturedText::Source::Clipboard && m_selection.selectedCommand()
        && !m_selection.needsSubCommandSelection()) {
        run(false);
    } else {
        m_model.setScreen(Screen::command());
    }
}

} // namespace brevilox

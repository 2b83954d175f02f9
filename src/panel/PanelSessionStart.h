#pragma once

#include "capture/CapturedText.h"
#include "capture/TextCaptureService.h"
#include "core/catalogue/CommandSelectionModel.h"
#include "base/Completion.h"
#include "panel/AccessGate.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace brevilox {

class PanelViewModel;

// Starts a panel session: loads the catalogue and the saved choice, checks the access gates and
// reads the user's selection. It also keeps what a reply needs when nothing is selected — the
// clipboard's text at the start and the field it would be written into — and puts it in place of
// the capture while "reply" is the command.
//
// After every wait a newer show or a close may have taken over; a superseded start then writes
// nothing more. Part of PanelViewModel: it lives inside the view model and writes its state.
class PanelSessionStart final {
public:
    using ReadClipboard = std::function<QCoro::Task<std::optional<QString>>()>;

    // `readClipboard` gives the clipboard's text; `ownPid` is this process (never worked on).
    PanelSessionStart(PanelViewModel &model, CommandSelectionModel &selection, AccessGate gate,
                      TextCaptureService &captureService, qint32 ownPid, ReadClipboard readClipboard);
    PanelSessionStart(const PanelSessionStart &) = delete;
    PanelSessionStart &operator=(const PanelSessionStart &) = delete;

    QCoro::Task<> begin(quint64 sessionNumber, bool fromIcon, bool captureSelection);
    void syncReplySource(const std::optional<QString> &commandKey);

private:
    // The last session's capture, run and messages dropped, on the command screen.
    void resetSession();
    // A clipboard read in flight; `done` completes once `text` holds its outcome.
    struct ClipboardRead {
        Completion<bool> done;
        std::optional<QString> text;
    };
    // Runs on by itself: whoever needs the text awaits `into->done`.
    static QCoro::Task<> readClipboardInto(ReadClipboard read, std::shared_ptr<ClipboardRead> into);
    // Whether the capture may simulate a copy: once the clipboard was read, and only for a start
    // that is still the current one.
    static QCoro::Task<bool> copyAllowed(std::shared_ptr<ClipboardRead> read, QPointer<PanelViewModel> model,
                                         quint64 sessionNumber);

    PanelViewModel &m_model;
    CommandSelectionModel &m_selection;
    AccessGate m_gate;
    TextCaptureService &m_captureService;
    qint32 m_ownPid;
    ReadClipboard m_readClipboard;

    std::optional<QString> m_clipboardAtStart;
    std::optional<CapturedText> m_insertionPoint;
};

} // namespace brevilox

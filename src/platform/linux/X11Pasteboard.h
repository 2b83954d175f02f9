#pragma once

#include "base/Scheduler.h"
#include "platform/Pasteboard.h"
#include "platform/linux/X11EventSource.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>

#include <map>
#include <memory>
#include <vector>

namespace brevilox {

// The CLIPBOARD selection, and reads of the PRIMARY one. Writes go through QClipboard (Qt then serves other clients' requests);
// reads of another owner's content go through selection requests of our own on `source`'s
// connection, answered asynchronously and bounded by a time budget, because Qt's own read blocks
// the UI thread while the owner takes its time. Our own content is read the same way (Qt answers
// while we wait): QClipboard's view of who owns the clipboard can be behind the server's, and
// asking it for the content of an owner that just changed would block. The X clipboard holds one item: several written
// items are merged into one (the first item's data wins for a type offered twice).
//
// Besides the types written, plain text is also offered as "text/plain" (which Qt serves under the
// classic X text targets UTF8_STRING, STRING and TEXT), and content that carries the transient
// marker is also marked "x-kde-passwordManagerHint" = "secret", the hint clipboard managers honour.
//
// Whether the written content was read is learnt from the SelectionRequests reaching Qt's clipboard
// window: a request for a text target counts only when it comes from the process of the active
// window — the application we paste into — and not from a clipboard manager copying every new
// content at once.
class X11Pasteboard final : public Pasteboard, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    static constexpr const char *passwordManagerHintType = "x-kde-passwordManagerHint";
    // The time one snapshot() or readString() may wait on another owner in all.
    static constexpr std::chrono::milliseconds defaultBudget{1000};
    // Content beyond this size is not read (an owner sending endless increments).
    static constexpr qsizetype maxTransferSize = 256 * 1024 * 1024;

    X11Pasteboard(X11EventSource &source, Scheduler &scheduler, std::chrono::milliseconds budget = defaultBudget,
                  QObject *parent = nullptr);
    ~X11Pasteboard() override;

    qint64 changeCount() const override { return m_changeCount; }
    QCoro::Task<PasteboardSnapshot> snapshot() override;
    void clear() override;
    void writeItems(const QList<PasteboardItem> &items) override;
    QCoro::Task<std::optional<QString>> readString() override;
    bool wasWrittenContentRead() const override { return m_writtenContentRead; }
    QCoro::Task<std::optional<QString>> readSelectionOf(qint32 pid) override;
    void offerAsSelection(const QString &text) override;

private:
    struct Fetched {
        enum class Outcome { Data, Refused, TimedOut } outcome = Outcome::Refused;
        xcb_atom_t type = XCB_ATOM_NONE;
        uint8_t format = 0;
        QByteArray data;
    };
    struct Transfer;
    struct PropertySlot {
        xcb_atom_t property = XCB_ATOM_NONE;
        bool busy = false;
        bool stale = false; // a request that timed out may still be answered into it
        xcb_atom_t staleTarget = XCB_ATOM_NONE; // what that request asked for
        xcb_atom_t staleSelection = XCB_ATOM_NONE; // and of which selection
    };

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    void onEvent(xcb_generic_event_t *event);
    void finish(xcb_atom_t property, Fetched fetched);

    // Asks the owner of `selection` (CLIPBOARD or PRIMARY) to convert it to `target`; waits until
    // `deadline` at most.
    QCoro::Task<Fetched> convert(xcb_atom_t selection, xcb_atom_t target, Scheduler::Duration deadline);
    // The targets the owner offers, in its order (meta targets included); absent when it answers
    // none (no owner, or no answer in time: `timedOut` tells which).
    QCoro::Task<std::optional<QList<xcb_atom_t>>> targets(xcb_atom_t selection, Scheduler::Duration deadline,
                                                          bool *timedOut);
    // The text of `selection`, within the budget.
    QCoro::Task<std::optional<QString>> readText(xcb_atom_t selection);
    void notifyChange();
    QString atomName(xcb_atom_t atom);
    xcb_atom_t internAtom(const QByteArray &name);
    bool isTextTarget(xcb_atom_t target);
    bool requestorIsFrontmostApplication(xcb_window_t requestor) const;
    void bumpIfUnchanged(qint64 before);

    X11EventSource &m_source;
    Scheduler &m_scheduler;
    std::chrono::milliseconds m_budget;
    quint64 m_listener = 0;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboardAtom = XCB_ATOM_NONE;
    xcb_atom_t m_primaryAtom = XCB_ATOM_PRIMARY;
    xcb_atom_t m_targetsAtom = XCB_ATOM_NONE;
    xcb_atom_t m_incrAtom = XCB_ATOM_NONE;
    std::vector<PropertySlot> m_slots;
    std::map<xcb_atom_t, std::unique_ptr<Transfer>> m_transfers; // by property
    QHash<xcb_atom_t, QString> m_atomNames;
    QHash<QByteArray, xcb_atom_t> m_atoms; // interned once: a read asks for the same few

    qint64 m_changeCount = 1;
    bool m_writtenContentRead = false;
};

} // namespace brevilox

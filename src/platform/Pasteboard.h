#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace brevilox {

// One type of one pasteboard item with its data.
struct PasteboardEntry {
    QString type; // a MIME type, or a marker name such as "org.nspasteboard.TransientType"
    QByteArray data;
    bool operator==(const PasteboardEntry &) const = default;
};

// One item: its types in the order the owner offers them.
using PasteboardItem = QList<PasteboardEntry>;
// Every item of the pasteboard, in order.
using PasteboardSnapshot = QList<PasteboardItem>;

// The system clipboard shared with every application (on X11 the CLIPBOARD selection). UI thread
// only.
class Pasteboard : public QObject {
    Q_OBJECT
public:
    // Plain text, UTF-8.
    static constexpr const char *stringType = "text/plain;charset=utf-8";
    // Tells clipboard managers that the content is short-lived and should not be recorded.
    static constexpr const char *transientType = "org.nspasteboard.TransientType";

    explicit Pasteboard(QObject *parent = nullptr);
    ~Pasteboard() override;

    // Grows by at least one on every change of the content, by anyone.
    virtual qint64 changeCount() const = 0;

    // Every item with the data of each type that could be read; a type that cannot be read is left
    // out, an item with no readable type is an empty item. Reading another owner's content waits on
    // that owner, within a time budget.
    virtual QCoro::Task<PasteboardSnapshot> snapshot() = 0;
    // Empties the pasteboard.
    virtual void clear() = 0;
    // Puts `items` on the pasteboard (after clear(), so they are its whole content); this process then
    // serves them to others.
    virtual void writeItems(const QList<PasteboardItem> &items) = 0;
    // The text of the first item that carries plain text; absent when none does or it cannot be read.
    virtual QCoro::Task<std::optional<QString>> readString() = 0;
    // Whether another application has read the content this process last wrote (since that write).
    virtual bool wasWrittenContentRead() const = 0;

    // The text the user last selected in the application of process `pid`, read without posting a
    // key and without touching the clipboard (on X11 the PRIMARY selection, which a client claims
    // when the user selects text in it). Absent when another process or none holds it, when it
    // carries no text, or when its owner does not answer within the time budget.
    virtual QCoro::Task<std::optional<QString>> readSelectionOf(qint32 pid) = 0;
    // Makes `text` also the selection that middle-click and the terminals' Shift+Insert paste (on
    // X11 PRIMARY); this process then serves it. The clipboard is not touched.
    virtual void offerAsSelection(const QString &text) = 0;

signals:
    // The content changed, by anyone: changeCount() grew.
    void changed();
};

} // namespace brevilox

#pragma once

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QString>

#include <functional>

namespace brevilox {

class BXPill;
class BXFlowLayout;

// The scrolling grid of chips a picker shows: pills wrapped into rows, identified by key. A new
// list with the same keys updates the chips in place (their animations stay). A chip is as wide as
// its text, up to the width of a row: a title is shortened only when it is longer than the panel is
// wide, never to fit a fixed chip width that a longer language passes.
class PickerChipGrid final : public QScrollArea {
    Q_OBJECT
public:
    struct Chip {
        QString key;
        QString text;
        bool isSelected = false;
        std::function<void()> action;
    };

    explicit PickerChipGrid(QWidget *parent = nullptr);

    void setChips(const QList<Chip> &chips);
    QList<BXPill *> pills() const { return m_pills; }
    // The pill of `key`, or null.
    BXPill *pill(const QString &key) const;
    void scrollToTop();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void pick(const QString &key);
    void limitWidth(BXPill *pill) const;

    BXFlowLayout *m_flow;
    QStringList m_keys;
    QList<BXPill *> m_pills;
    QHash<QString, std::function<void()>> m_actions; // by key, from the last list of chips
};

} // namespace brevilox

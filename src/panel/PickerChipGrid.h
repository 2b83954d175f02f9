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
// list with the same keys updates the chips in place (their animations and width limits stay).
class PickerChipGrid final : public QScrollArea {
    Q_OBJECT
public:
    struct Chip {
        QString key;
        QString text;
        bool isSelected = false;
        std::function<void()> action;
    };

    static constexpr qreal kChipMaxWidth = 170.0;

    explicit PickerChipGrid(QWidget *parent = nullptr);

    void setChips(const QList<Chip> &chips);
    QList<BXPill *> pills() const { return m_pills; }
    // The pill of `key`, or null.
    BXPill *pill(const QString &key) const;
    void scrollToTop();

private:
    void pick(const QString &key);

    BXFlowLayout *m_flow;
    QStringList m_keys;
    QList<BXPill *> m_pills;
    QHash<QString, std::function<void()>> m_actions; // by key, from the last list of chips
};

} // namespace brevilox

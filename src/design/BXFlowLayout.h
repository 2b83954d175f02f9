#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

namespace brevilox {

// Places its items left to right at their size hints and wraps them into further rows when the
// width runs out. An item goes to a new row only when its row already holds something and it
// would pass the width; an item wider than the width on an empty row stays there and overflows.
// Rows are top-aligned, as tall as their tallest item, and separated by the vertical spacing.
// Hidden widgets take no room.
class BXFlowLayout : public QLayout {
    Q_OBJECT
public:
    BXFlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent = nullptr);
    ~BXFlowLayout() override;

    int horizontalSpacing() const { return m_horizontalSpacing; }
    int verticalSpacing() const { return m_verticalSpacing; }

    // The size the items need within `width` (no limit when absent: one row), margins excluded.
    static QSize sizeThatFits(const QList<QSize> &sizes, std::optional<int> width, int horizontalSpacing,
                              int verticalSpacing);
    // Where each item goes inside `bounds`, wrapping at the bounds' width.
    static QList<QRect> place(const QList<QSize> &sizes, const QRect &bounds, int horizontalSpacing,
                              int verticalSpacing);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSize> visibleSizes() const;

    int m_horizontalSpacing;
    int m_verticalSpacing;
    QList<QLayoutItem *> m_items;
};

} // namespace brevilox

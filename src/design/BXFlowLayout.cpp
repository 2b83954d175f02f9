/*
 * Implements the flow layout through two static passes over size hints that apply the same wrap
 * rule: sizeThatFits measures and place assigns rectangles. The QLayout overrides feed them only
 * visible items; heightForWidth and sizeHint take the margins off the width and add them back to
 * the result, and setGeometry places items inside the margin-reduced rectangle. Added items belong
 * to the layout and are deleted with it.
 */
#include "design/BXFlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace brevilox {

BXFlowLayout::BXFlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QLayout(parent), m_horizontalSpacing(horizontalSpacing), m_verticalSpacing(verticalSpacing)
{
    // Zero margins by default, so space around the rows comes only from a later
    // setContentsMargins.
    setContentsMargins(0, 0, 0, 0);
}

BXFlowLayout::~BXFlowLayout()
{
    // takeAt hands each item over until it returns null on the empty list, and each one is deleted
    // here.
    while (QLayoutItem *item = takeAt(0)) {
        delete item;
    }
}

QSize BXFlowLayout::sizeThatFits(const QList<QSize> &sizes, std::optional<int> width, int horizontalSpacing,
                               int verticalSpacing)
{
    int rowWidth = 0;
    int rowHeight = 0;
    int rowsHeight = 0;
    int widest = 0;
    for (const QSize &size : sizes) {
        // The first item of a row takes no spacing before it.
        const int candidate = rowWidth == 0 ? size.width() : rowWidth + horizontalSpacing + size.width();
        // Wraps only when the row already holds something and a width was given; widths 40, 30,
        // 50, spacing 10, limit 100 give 40, then 80, then 140 > 100, so 50 starts row two.
        if (rowWidth > 0 && width && candidate > *width) {
            rowsHeight += rowHeight + verticalSpacing;
            rowWidth = size.width();
            rowHeight = size.height();
        } else {
            rowWidth = candidate;
            rowHeight = std::max(rowHeight, size.height());
        }
        widest = std::max(widest, rowWidth);
    }
    // The last row was never closed by a wrap, so its height is added here; an empty list gives
    // QSize(0, 0).
    return QSize(widest, rowsHeight + rowHeight);
}

QList<QRect> BXFlowLayout::place(const QList<QSize> &sizes, const QRect &bounds, int horizontalSpacing,
                               int verticalSpacing)
{
    QList<QRect> frames;
    frames.reserve(sizes.size());
    const int maxWidth = bounds.width();
    int x = bounds.x();
    int y = bounds.y();
    int rowHeight = 0;
    for (const QSize &size : sizes) {
        // The offset from the left edge shows whether the row is still empty, mirroring rowWidth
        // in sizeThatFits so measuring and placing wrap alike.
        const int offset = x - bounds.x();
        const int candidate = offset == 0 ? size.width() : offset + horizontalSpacing + size.width();
        if (offset > 0) {
            if (candidate <= maxWidth) {
                x += horizontalSpacing;
            } else {
                y += rowHeight + verticalSpacing;
                x = bounds.x();
                // The new row's height comes only from its own items.
                rowHeight = 0;
            }
        }
        frames.append(QRect(QPoint(x, y), size));
        rowHeight = std::max(rowHeight, size.height());
        x += size.width();
    }
    return frames;
}

void BXFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int BXFlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *BXFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *BXFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations BXFlowLayout::expandingDirections() const
{
    // Grows in no direction: items always keep their size hints.
    return {};
}

bool BXFlowLayout::hasHeightForWidth() const
{
    // Makes the parent ask heightForWidth, since the number of rows depends on the width given.
    return true;
}

QList<QSize> BXFlowLayout::visibleSizes() const
{
    QList<QSize> sizes;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty()) {
            sizes.append(item->sizeHint());
        }
    }
    return sizes;
}

int BXFlowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // Clamped at zero so margins wider than the width give no negative limit.
    const int inner = std::max(0, width - margins.left() - margins.right());
    return sizeThatFits(visibleSizes(), inner, m_horizontalSpacing, m_verticalSpacing).height() +
           margins.top() + margins.bottom();
}

QSize BXFlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return sizeThatFits(visibleSizes(), std::nullopt, m_horizontalSpacing, m_verticalSpacing) +
           QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize BXFlowLayout::minimumSize() const
{
    // One item per row is the narrowest this layout gets without overflowing.
    QSize size;
    // The widest and the tallest item, taken separately, then margins added.
    for (const QSize &item : visibleSizes()) {
        size = size.expandedTo(item);
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void BXFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect bounds = rect.marginsRemoved(contentsMargins());
    QList<QLayoutItem *> visible;
    QList<QSize> sizes;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty()) {
            visible.append(item);
            sizes.append(item->sizeHint());
        }
    }
    const QList<QRect> frames = place(sizes, bounds, m_horizontalSpacing, m_verticalSpacing);
    // place returns one rectangle per size in order, so visible and frames share indices; hidden
    // items get no geometry.
    for (qsizetype i = 0; i < visible.size(); ++i) {
        visible.at(i)->setGeometry(frames.at(i));
    }
}

} // namespace brevilox

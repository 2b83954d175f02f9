/*
 * Lays items out left to right and wraps to a new row when the next item would pass the available
 * width, with fixed gaps between items and between rows. Two static helpers work on plain sizes:
 * sizeThatFits() measures the wrapped block for an optional width, and place() produces the item
 * rectangles. sizeHint(), heightForWidth() and setGeometry() feed them the size hints of non-empty
 * items only. The layout keeps its items in m_items and deletes them when it is destroyed.
 */
#include "panel/design/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace brevilox {

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QLayout(parent), m_horizontalSpacing(horizontalSpacing), m_verticalSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt(0) returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0)) {
        delete item;
    }
}

QSize FlowLayout::sizeThatFits(const QList<QSize> &sizes, std::optional<int> width, int horizontalSpacing,
                               int verticalSpacing)
{
    int rowWidth = 0;
    int rowHeight = 0;
    int rowsHeight = 0;
    int widest = 0;
    for (const QSize &size : sizes) {
        // The first item of a row starts it with no gap; each later item adds the horizontal
        // spacing before itself.
        const int candidate = rowWidth == 0 ? size.width() : rowWidth + horizontalSpacing + size.width();
        // A row wraps only if it already holds an item, so an item wider than the width still gets
        // a row of its own. With no width, nothing wraps. For example, at width 100 with spacing
        // 8, items 60 and 50 give 60 + 8 + 50 = 118 > 100, so the 50 starts row two.
        if (rowWidth > 0 && width && candidate > *width) {
            rowsHeight += rowHeight + verticalSpacing;
            rowWidth = size.width();
            rowHeight = size.height();
        } else {
            rowWidth = candidate;
            rowHeight = std::max(rowHeight, size.height());
        }
        // widest can exceed the given width when a single item is wider than it.
        widest = std::max(widest, rowWidth);
    }
    // The loop adds only rows that a wrap has closed, so the last row's height is added here. An
    // empty list gives 0×0.
    return QSize(widest, rowsHeight + rowHeight);
}

QList<QRect> FlowLayout::place(const QList<QSize> &sizes, const QRect &bounds, int horizontalSpacing,
                               int verticalSpacing)
{
    QList<QRect> frames;
    frames.reserve(sizes.size());
    const int maxWidth = bounds.width();
    int x = bounds.x();
    int y = bounds.y();
    int rowHeight = 0;
    for (const QSize &size : sizes) {
        // The offset is taken from the bounds' left edge, so the wrap test matches sizeThatFits()
        // wherever the layout sits.
        const int offset = x - bounds.x();
        const int candidate = offset == 0 ? size.width() : offset + horizontalSpacing + size.width();
        // The gap is added only between items on one row. A wrap returns x to the left edge and
        // moves down by the tallest item of the row just ended plus the vertical spacing.
        if (offset > 0) {
            if (candidate <= maxWidth) {
                x += horizontalSpacing;
            } else {
                y += rowHeight + verticalSpacing;
                x = bounds.x();
                rowHeight = 0;
            }
        }
        // Each item keeps its size hint; one wider than the bounds overflows to the right rather
        // than shrinking.
        frames.append(QRect(QPoint(x, y), size));
        rowHeight = std::max(rowHeight, size.height());
        x += size.width();
    }
    return frames;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // Items never stretch: the layout asks for no extra space in either direction.
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    // Height depends on width, so parents ask heightForWidth() for the wrapped height.
    return true;
}

QList<QSize> FlowLayout::visibleSizes() const
{
    QList<QSize> sizes;
    for (QLayoutItem *item : m_items) {
        // Empty items, such as hidden widgets, take neither space nor a gap.
        if (!item->isEmpty()) {
            sizes.append(item->sizeHint());
        }
    }
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // Clamped at 0, so margins wider than the given width put every item on its own row instead of
    // producing a negative width.
    const int inner = std::max(0, width - margins.left() - margins.right());
    return sizeThatFits(visibleSizes(), inner, m_horizontalSpacing, m_verticalSpacing).height() +
           margins.top() + margins.bottom();
}

QSize FlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Without a width limit, everything sits in one row, as wide as all items and gaps together.
    return sizeThatFits(visibleSizes(), std::nullopt, m_horizontalSpacing, m_verticalSpacing) +
           QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::minimumSize() const
{
    // One item per row is the narrowest this layout gets without overflowing.
    QSize size;
    for (const QSize &item : visibleSizes()) {
        size = size.expandedTo(item);
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // Items are placed inside the margins. Empty items get no new geometry and keep what they had.
    const QRect bounds = rect.marginsRemoved(contentsMargins());
    QList<QLayoutItem *> visible;
    QList<QSize> sizes;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty()) {
            visible.append(item);
            sizes.append(item->sizeHint());
        }
    }
    // place() follows the same wrapping rule as sizeThatFits(), so the rows laid out match the
    // height reported by heightForWidth().
    const QList<QRect> frames = place(sizes, bounds, m_horizontalSpacing, m_verticalSpacing);
    for (qsizetype i = 0; i < visible.size(); ++i) {
        visible.at(i)->setGeometry(frames.at(i));
    }
}

} // namespace brevilox

#include "panel/PickerChipGrid.h"

#include "design/BXPill.h"
#include "design/BXFlowLayout.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>

namespace brevilox {

PickerChipGrid::PickerChipGrid(QWidget *parent) : QScrollArea(parent), m_flow(nullptr)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus); // Tab goes to the chips; the grid itself would be a stop with no ring
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    m_flow = new BXFlowLayout(8, 8, holder);
    m_flow->setContentsMargins(17, 1, 17, 1);
    setWidget(holder);
    // setWidget() gives the holder a background of its own; the panel's card shows through instead.
    holder->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A chip reached with Tab or the arrows scrolls into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && widget() && widget()->isAncestorOf(now)) {
            ensureWidgetVisible(now, 0, 8);
        }
    });
}

BXPill *PickerChipGrid::pill(const QString &key) const
{
    const qsizetype index = m_keys.indexOf(key);
    return index < 0 ? nullptr : m_pills.at(index);
}

void PickerChipGrid::pick(const QString &key)
{
    // A copy: the action may lead to a new list of chips, and so to new actions.
    const std::function<void()> action = m_actions.value(key);
    if (action) {
        action();
    }
}

void PickerChipGrid::scrollToTop()
{
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void PickerChipGrid::limitWidth(BXPill *pill) const
{
    const QMargins margins = m_flow->contentsMargins();
    pill->setMaximumWidth(std::max(1, viewport()->width() - margins.left() - margins.right()));
}

void PickerChipGrid::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    for (BXPill *pill : m_pills) {
        limitWidth(pill);
    }
}

void PickerChipGrid::setChips(const QList<Chip> &chips)
{
    QStringList keys;
    for (const Chip &chip : chips) {
        keys << chip.key;
    }
    if (keys != m_keys) {
        // A chip's own click may have led here: old chips go once control has left them.
        for (BXPill *old : m_pills) {
            old->hide();
            m_flow->removeWidget(old);
            old->deleteLater();
        }
        m_pills.clear();
        for (const Chip &chip : chips) {
            auto *pill = new BXPill(chip.text, chip.isSelected, false, false, std::nullopt);
            limitWidth(pill);
            connect(pill, &BXPill::clicked, this, [this, key = chip.key] { pick(key); });
            m_flow->addWidget(pill);
            m_pills << pill;
        }
        m_keys = keys;
    } else {
        for (int i = 0; i < chips.size(); ++i) {
            BXPill *pill = m_pills.at(i);
            pill->setPillText(chips.at(i).text);
            pill->setChecked(chips.at(i).isSelected);
        }
    }
    m_actions.clear();
    for (const Chip &chip : chips) {
        m_actions.insert(chip.key, chip.action);
    }
}

} // namespace brevilox

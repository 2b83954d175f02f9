#pragma once

#include "core/catalogue/QueryCategory.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QWidget>

class QShortcut;

namespace brevilox {

class BXFlowLayout;
class BXPill;
class CommandRunButton;
class PanelViewModel;
class PanelIconButton;

// The control strip under the panel header: one chip per modifier category the selected command
// offers, wrapped into rows (each opens that category's picker; a chosen one can be cleared), and the split button
// that runs the command or opens the command picker. Reads the view model only.
class CommandBarView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChipSpacing = 8;

    explicit CommandBarView(PanelViewModel &viewModel, QWidget *parent = nullptr);

    CommandRunButton *runButton() const { return m_runButton; }
    PanelIconButton *chevronButton() const { return m_chevron; }
    // The chips (hidden when the command offers no category), in as many rows as they need, and
    // the chips by category key.
    QWidget *chipRow() const { return m_chipRow; }
    QList<QPair<QString, BXPill *>> chips() const { return m_chips; }

    // Clears the choice of one category: the entry stays, empty; saved; a result is recomputed.
    void clearChip(const QString &categoryKey);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void limitWidth(BXPill *pill) const;
    void refreshChips();
    void run();

    PanelViewModel &m_viewModel;
    QWidget *m_chipRow;
    BXFlowLayout *m_chipLayout;
    QList<QPair<QString, BXPill *>> m_chips;
    QHash<QString, QueryCategory> m_chipCategories; // by key, as the chips last showed them
    CommandRunButton *m_runButton;
    PanelIconButton *m_chevron;
    QList<QShortcut *> m_returnShortcuts;
};

} // namespace brevilox

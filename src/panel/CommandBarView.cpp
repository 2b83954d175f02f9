#include "panel/CommandBarView.h"

#include "core/i18n/Localization.h"
#include "panel/CommandRunButton.h"
#include "panel/PanelViewModel.h"
#include "panel/PanelIconButton.h"
#include "panel/PanelStyle.h"
#include "design/BXFlowLayout.h"
#include "design/BXPill.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace brevilox {
namespace {

// The 1 px white line between the run button and the chevron.
class Separator final : public QWidget {
public:
    explicit Separator(QWidget *parent) : QWidget(parent) { setFixedSize(1, CommandRunButton::kHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), panelColor(BXColor::white()));
    }
};

} // namespace

CommandBarView::CommandBarView(PanelViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_chipRow(new QWidget(this)), m_chipLayout(nullptr),
      m_runButton(new CommandRunButton(this)),
      m_chevron(new PanelIconButton(QStringLiteral("ic_chevron.down"), QSizeF(16, 16), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // The chips wrap onto further rows rather than run past the edge: in some languages the titles
    // of a command's categories are longer than one row, and a chip cut at the edge (or faded out)
    // hides the words it is there to show.
    m_chipLayout = new BXFlowLayout(kChipSpacing, kChipSpacing, m_chipRow);
    m_chipLayout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_chipRow);

    auto *split = new QHBoxLayout;
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    m_runButton->setToolTip(localized(QStringLiteral("mac.panel.run.help")));
    m_runButton->setAccessibleDescription(m_runButton->toolTip());
    connect(m_runButton, &QAbstractButton::clicked, this, &CommandBarView::run);
    split->addWidget(m_runButton, 0, Qt::AlignVCenter);
    split->addWidget(new Separator(this), 0, Qt::AlignVCenter);
    m_chevron->setTint(panelColor(BXColor::white()));
    m_chevron->setFixedButtonSize(QSizeF(CommandRunButton::kHeight, CommandRunButton::kHeight));
    m_chevron->setBackground(panelColor(BXColor::fillSecondary()),
                             {0, CommandRunButton::kCornerRadius, CommandRunButton::kCornerRadius, 0});
    m_chevron->setToolTip(localized(QStringLiteral("mac.panel.commands.help")));
    m_chevron->setAccessibleName(m_chevron->toolTip());
    connect(m_chevron, &QAbstractButton::clicked, this,
            [this] { m_viewModel.setScreen(PanelViewModel::Screen::commandPicker()); });
    split->addWidget(m_chevron, 0, Qt::AlignVCenter);
    split->addStretch(1);
    layout->addLayout(split);

    // Return is the window's default action while the command screen shows; a disabled run
    // button takes its shortcut with it.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(QKeySequence(key), m_runButton);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &CommandBarView::run);
        m_returnShortcuts << shortcut;
    }

    connect(&m_viewModel, &PanelViewModel::screenChanged, this, &CommandBarView::refresh);
    connect(&m_viewModel, &PanelViewModel::isLoadingChanged, this, &CommandBarView::refresh);
    connect(&m_viewModel, &PanelViewModel::canRunChanged, this, &CommandBarView::refresh);
    connect(&m_viewModel, &PanelViewModel::capturedChanged, this, &CommandBarView::refresh);
    connect(&m_viewModel, &PanelViewModel::selectionChanged, this, &CommandBarView::refresh);
    refresh();
}

void CommandBarView::run()
{
    if (!m_runButton->isEnabled()) {
        return;
    }
    m_viewModel.run(false);
}

void CommandBarView::refresh()
{
    const CommandSelectionModel &selection = m_viewModel.selection();
    const bool canRun = m_viewModel.canRun();
    const bool loading = m_viewModel.isLoading();
    m_runButton->setTitle(selection.selectedCommand() ? selection.displayTitle(*selection.selectedCommand()) : QString());
    m_runButton->setLoading(loading);
    m_runButton->setEnabled(canRun);
    // A button waiting only for its run stays fully drawn, with the spinner.
    m_runButton->setOpacity(canRun || loading ? 1.0 : 0.5);
    const bool onCommand = m_viewModel.screen().kind == PanelViewModel::Screen::Kind::Command;
    for (QShortcut *shortcut : m_returnShortcuts) {
        shortcut->setEnabled(onCommand);
    }
    refreshChips();
}

void CommandBarView::refreshChips()
{
    const CommandSelectionModel &selection = m_viewModel.selection();
    const QList<QPair<QString, QueryCategory>> categories = selection.availableModifierCategories();

    QStringList keys;
    for (const auto &entry : categories) {
        keys << entry.first;
    }
    QStringList shownKeys;
    for (const auto &chip : m_chips) {
        shownKeys << chip.first;
    }

    if (keys != shownKeys) {
        // A chip's own click may have led here: old chips go once control has left them.
        for (const auto &chip : m_chips) {
            chip.second->hide();
            m_chipLayout->removeWidget(chip.second);
            chip.second->deleteLater();
        }
        m_chips.clear();
        m_chipCategories.clear();
        for (const auto &entry : categories) {
            const QString key = entry.first;
            // As wide as its summary, up to a whole row: a fixed limit cut longer languages short.
            auto *pill = new BXPill(QString(), false, false, false, std::nullopt);
            limitWidth(pill);
            // The category as the last refresh saw it: the catalogue may have changed it since.
            connect(pill, &BXPill::clicked, this, [this, key] {
                m_viewModel.setScreen(PanelViewModel::Screen::modifierPicker(m_chipCategories.value(key)));
            });
            connect(pill, &BXPill::clearClicked, this, [this, key] { clearChip(key); });
            m_chipLayout->addWidget(pill);
            m_chips.append({key, pill});
        }
    }
    for (int i = 0; i < categories.size(); ++i) {
        const QueryCategory &category = categories.at(i).second;
        BXPill *pill = m_chips.at(i).second;
        const bool chosen = selection.hasSelection(category.key);
        pill->setPillText(selection.modifierSummary(category));
        pill->setChecked(chosen);
        pill->setHasClearButton(chosen);
        m_chipCategories.insert(categories.at(i).first, category);
    }
    m_chipRow->setVisible(!categories.isEmpty());
    m_chipLayout->invalidate();
}

void CommandBarView::limitWidth(BXPill *pill) const
{
    const QMargins margins = m_chipLayout->contentsMargins();
    pill->setMaximumWidth(std::max(1, width() - margins.left() - margins.right()));
}

void CommandBarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const auto &chip : m_chips) {
        limitWidth(chip.second);
    }
}

void CommandBarView::clearChip(const QString &categoryKey)
{
    CommandSelectionModel &selection = m_viewModel.selection();
    QMap<QString, QList<Query>> modifiers = selection.selectedModifiers();
    modifiers.insert(categoryKey, {});
    selection.setSelectedModifiers(modifiers);
    selection.saveSelection();
    if (m_viewModel.screen().kind == PanelViewModel::Screen::Kind::Result) {
        m_viewModel.commitSelection();
    }
}

} // namespace brevilox

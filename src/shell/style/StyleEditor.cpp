/*
 * Edits style options grouped by category: each category gets a section with an "Add New" button
 * and a flow of chips, under a description and above a Revert and Save footer. StyleModel holds
 * the state; the editor forwards user actions to it (toggle, add, edit, delete, move, save) and
 * re-syncs chips, footer, sheets and toast from its change signals. Chips are reused by name
 * across syncs, and chips dropped while a drag runs are only hidden until QDrag::exec returns. An
 * add sheet and an edit sheet are shown on top, with a focus watcher keeping the keyboard inside
 * an open one.
 */
#include "shell/style/StyleEditor.h"

#include "core/i18n/Localization.h"
#include "design/BXColor.h"
#include "design/BXLightPalette.h"
#include "design/BXFlowLayout.h"
#include "design/BXToast.h"
#include "shell/settings/SettingsSignInPrompt.h"
#include "shell/style/StyleOptionChip.h"
#include "shell/style/StyleOptionSheet.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace brevilox {

namespace {

// Builds a label at the given pixel size and weight whose text uses the light variant of the
// colour.
QLabel *textLabel(const QString &text, int pixelSize, QFont::Weight weight, const BXColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette; // only the roles set here; the rest from the window
    palette.setColor(QPalette::WindowText, color.light());
    label->setPalette(palette);
    return label;
}

} // namespace

StyleEditor::StyleEditor(StyleService &service, const ResourceReader &resources, Scheduler &scheduler,
                         QWidget *parent)
    : QWidget(parent), m_model(new StyleModel(service, resources, this))
{
    // Without auto-fill the white Window role set below would not be painted behind the editor.
    setAutoFillBackground(true);
    QPalette palette; // only the roles set here; the rest from the window
    palette.setColor(QPalette::Window, BXColor::white().light());
    palette.setColor(QPalette::Base, BXColor::white().light());
    setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    // The scroll area itself shows nothing to focus: Tab goes straight to the controls inside.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable content with no horizontal bar makes the content follow the viewport's width, so
    // the description and chip flows wrap instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(24, 24, 24, 24);
    sections->setSpacing(22);
    QLabel *description = textLabel(localized(QStringLiteral("mac.style.description")), 12, QFont::Normal,
                                    BXColor::textSecondary(), content);
    description->setWordWrap(true);
    sections->addWidget(description);
    // One section per category in kCategories order; buildSection fills m_addButtons and m_flows,
    // which syncChips and syncTabOrder rely on.
    for (const StyleModel::Category category : StyleModel::kCategories) {
        sections->addWidget(buildSection(category));
    }
    // The stretch keeps the sections at the top when they are shorter than the viewport.
    sections->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: rgba(0,0,0,30);"));
    BXLightPalette::holdOnStyled(*divider, BXColor::white().light());
    layout->addWidget(divider);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(24, 12, 24, 12);
    footer->setSpacing(8);
    footer->addStretch(1);
    m_revert = new QPushButton(localized(QStringLiteral("mac.style.revert")), this);
    // Long labels in some languages fill the style's tight button: real room around the text.
    m_revert->setMinimumWidth(m_revert->sizeHint().width() + 24);
    m_save = new QPushButton(localized(QStringLiteral("Save")), this);
    SettingsSignInPrompt::makeProminent(*m_save);
    footer->addWidget(m_revert);
    footer->addWidget(m_save);
    layout->addLayout(footer);

    // The pane replaces the editor on it, and deletes this one once the click has been handled.
    connect(m_revert, &QPushButton::clicked, this, &StyleEditor::revertRequested);
    connect(m_save, &QPushButton::clicked, this, [this] { m_model->save(false); });
    // Ctrl+S acts only while Save is enabled.
    auto *saveShortcut = new QShortcut(QKeySequence::Save, this);
    // The shortcut fires only while the focus is in the editor or one of its descendants.
    saveShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // The lambda reads m_addSheet and m_editSheet only when it fires, after the constructor has
    // made both sheets below.
    connect(saveShortcut, &QShortcut::activated, this, [this] {
        // Not behind an open sheet: the sheet holds the keyboard until it closes.
        if (m_save->isEnabled() && !m_addSheet->isVisible() && !m_editSheet->isVisible()) {
            m_model->save(false);
        }
    });

    // Both sheets are the same class: the add sheet writes to the model's new-option fields, the
    // edit sheet to its edit fields, and cancel only asks the model to hide the sheet, which
    // syncSheets then dismisses.
    m_addSheet = new StyleOptionSheet(this);
    connect(m_addSheet, &StyleOptionSheet::nameEdited, m_model, &StyleModel::setNewOptionText);
    connect(m_addSheet, &StyleOptionSheet::descriptionEdited, m_model, &StyleModel::setNewOptionDescription);
    connect(m_addSheet, &StyleOptionSheet::submitted, this, [this] { m_model->addOption(); });
    connect(m_addSheet, &StyleOptionSheet::cancelled, this, [this] { m_model->setShowAddSheet(false); });
    m_editSheet = new StyleOptionSheet(this);
    connect(m_editSheet, &StyleOptionSheet::nameEdited, m_model, &StyleModel::setEditOptionText);
    connect(m_editSheet, &StyleOptionSheet::descriptionEdited, m_model, &StyleModel::setEditDescriptionText);
    connect(m_editSheet, &StyleOptionSheet::submitted, this, [this] { m_model->saveEditedOption(); });
    connect(m_editSheet, &StyleOptionSheet::cancelled, this, [this] { m_model->setShowEditSheet(false); });

    BXToast::Config toastConfig = BXToast::standardConfig();
    m_toast = new BXToast(this, scheduler, toastConfig);
    // The toast reports its own showing state back, so the model's showToast stays in step when
    // the toast hides on its own.
    connect(m_toast, &BXToast::isShowingChanged, this, [this](bool showing) { m_model->setShowToast(showing); });

    // Only a change of options rebuilds chips; the other signals update just the footer, sheets or
    // toast.
    connect(m_model, &StyleModel::optionsChanged, this, [this] {
        syncChips();
        syncFooter();
    });
    connect(m_model, &StyleModel::savingChanged, this, &StyleEditor::syncFooter);
    connect(m_model, &StyleModel::savedPreferencesChanged, this, &StyleEditor::syncFooter);
    connect(m_model, &StyleModel::sheetsChanged, this, &StyleEditor::syncSheets);
    connect(m_model, &StyleModel::toastChanged, this, &StyleEditor::syncToast);
    // While a sheet is open nothing behind it takes the focus, however it was reached; otherwise a
    // control that takes the focus inside the scrolled sections is scrolled into view.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        for (StyleOptionSheet *sheet : {m_addSheet, m_editSheet}) {
            if (now && sheet->isVisible() && isAncestorOf(now) && !sheet->isAncestorOf(now)) {
                // Moving the focus into the sheet fires focusChanged again, but the new widget is
                // inside the sheet, so the loop does not redirect a second time.
                sheet->nameField()->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        if (now && m_scroll->widget() && m_scroll->widget()->isAncestorOf(now)) {
            m_scroll->ensureWidgetVisible(now, 8, 8);
        }
    });
    // Initial state; syncChips also sets the tab order, which needs every section's add button
    // made by now.
    syncChips();
    syncFooter();
}

StyleEditor::~StyleEditor()
{
    // Before the children go: deleting a focused one moves the focus while the sheets are freed.
    disconnect(m_focusWatch);
    // QPointer reads null for any retired chip already deleted, and deleting null does nothing.
    for (const QPointer<StyleOptionChip> &chip : m_retired) {
        delete chip.data();
    }
}

QWidget *StyleEditor::buildSection(StyleModel::Category category)
{
    auto *section = new QWidget(this);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->addWidget(textLabel(localized(StyleModel::rawValue(category)), 16, QFont::Medium,
                                BXColor::textPrimary(), section));
    header->addStretch(1);
    auto *add = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), localized(QStringLiteral("Add New")),
                                section);
    // When the theme has no "list-add" icon, a "+ " prefix stands in for it.
    if (add->icon().isNull()) {
        add->setText(QStringLiteral("+ ") + add->text());
    }
    QFont small = add->font();
    small.setPixelSize(11);
    add->setFont(small);
    connect(add, &QPushButton::clicked, this, [this, category] { m_model->beginAddOption(category); });
    // Indexed by category; syncTabOrder treats a missing button as a section not yet built.
    m_addButtons[index(category)] = add;
    header->addWidget(add);
    layout->addLayout(header);

    auto *flowHost = new QWidget(section);
    // Chips go into this flow with 8-pixel spacing both ways; makeChip parents them to flowHost
    // through the layout's parent widget.
    m_flows[index(category)] = new BXFlowLayout(8, 8, flowHost);
    m_flows[index(category)]->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(flowHost);
    return section;
}

StyleOptionChip *StyleEditor::chip(const QString &name, StyleModel::Category category) const
{
    // Linear search by name; the first chip with that name wins, and none gives null.
    for (StyleOptionChip *chip : m_chips[index(category)]) {
        if (chip->name() == name) {
            return chip;
        }
    }
    return nullptr;
}

StyleOptionChip *StyleEditor::makeChip(const QString &name, StyleModel::Category category)
{
    // Custom options show their name as typed, built-in ones a localized label; only custom chips
    // get a tooltip and the Edit/Delete context menu.
    const bool custom = m_model->isCustomOption(name, category);
    auto *chip = new StyleOptionChip(name, category, custom ? name : localized(name),
                                     m_flows[index(category)]->parentWidget());
    if (custom) {
        chip->setToolTip(m_model->customDescription(name).value_or(QString()));
        connect(chip, &StyleOptionChip::contextMenuRequested, this,
                [this, chip](const QPoint &at) { showChipMenu(*chip, at); });
    }
    // Name and category are read from the chip at click time; the connections go with the chip,
    // since it is their sender.
    connect(chip, &QAbstractButton::clicked, this, [this, chip] {
        m_model->toggleOption(chip->name(), chip->category());
    });
    connect(chip, &StyleOptionChip::dragStarted, this, [this, chip] { startDrag(*chip); });
    connect(chip, &StyleOptionChip::dragEntered, this,
            [this, chip](QDragEnterEvent *event) { chipDragEntered(*chip, *event); });
    connect(chip, &StyleOptionChip::dropped, this, [this, chip](QDropEvent *event) { chipDropped(*chip, *event); });
    return chip;
}

void StyleEditor::retire(StyleOptionChip *chip)
{
    // Hidden at once so it leaves the view even before it is freed.
    chip->hide();
    if (m_dragging) {
        // While a drag runs the chip is only parked; startDrag frees it after exec returns, or the
        // destructor does.
        m_retired.append(chip);
    } else {
        chip->deleteLater();
    }
}

void StyleEditor::syncChips()
{
    for (const StyleModel::Category category : StyleModel::kCategories) {
        syncChips(category);
    }
    syncTabOrder();
}

void StyleEditor::syncChips(StyleModel::Category category)
{
    // Reuse the chips by name (a repeated name takes the next chip of that name), make the missing
    // ones, retire the rest, then lay them out again in the model's order.
    QList<StyleOptionChip *> available = m_chips[index(category)];
    QList<StyleOptionChip *> ordered;
    const QSet<QString> enabled = m_model->enabledOptions(category);
    for (const QString &name : m_model->allOptions(category)) {
        StyleOptionChip *chip = nullptr;
        // For example, model order A, B, A with chips A1, B1, C1: A takes A1, B takes B1, the
        // second A finds none left and gets a new chip, and C1 is retired.
        for (qsizetype i = 0; i < available.size(); ++i) {
            if (available.at(i)->name() == name) {
                chip = available.takeAt(i);
                break;
            }
        }
        if (!chip) {
            chip = makeChip(name, category);
        } else if (m_model->isCustomOption(name, category)) {
            chip->setToolTip(m_model->customDescription(name).value_or(QString()));
        }
        chip->setOptionEnabled(enabled.contains(name));
        ordered.append(chip);
    }
    for (StyleOptionChip *chip : available) {
        retire(chip);
    }
    BXFlowLayout *flow = m_flows[index(category)];
    // Deleting a layout item leaves its widget alone, so this only empties the flow before the
    // chips are added back in model order.
    while (QLayoutItem *item = flow->takeAt(0)) {
        delete item;
    }
    for (StyleOptionChip *chip : ordered) {
        flow->addWidget(chip);
        // New chips added under an already visible parent stay hidden until shown.
        chip->show();
    }
    m_chips[index(category)] = ordered;
    // Activating now recomputes the flow's geometry at once, so sizes and scrolling see the new
    // layout immediately.
    flow->invalidate();
    flow->activate();
}

void StyleEditor::syncTabOrder()
{
    // Reading order, whatever order the controls were made in: each section's "Add New" and then
    // its chips, top to bottom, then Revert and Save.
    QList<QWidget *> order;
    for (const StyleModel::Category category : StyleModel::kCategories) {
        if (!m_addButtons[index(category)]) {
            return; // still being built
        }
        order << m_addButtons[index(category)];
        for (StyleOptionChip *chip : std::as_const(m_chips[index(category)])) {
            order << chip;
        }
    }
    order << m_revert << m_save;
    // Chains each control to the next: n controls give n - 1 calls.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        QWidget::setTabOrder(order.at(i), order.at(i + 1));
    }
}

void StyleEditor::syncFooter()
{
    // Revert and Save are enabled only with unsaved changes and no save running; Ctrl+S checks
    // Save's state, so it follows the same rule.
    const bool enabled = m_model->hasUnsavedChanges() && !m_model->isSaving();
    m_revert->setEnabled(enabled);
    m_save->setEnabled(enabled);
}

void StyleEditor::syncSheets()
{
    if (m_model->showAddSheet()) {
        // A sheet is presented only on the change to visible, so later model changes while it is
        // open do not present it again.
        if (!m_addSheet->isVisible()) {
            const StyleModel::Category category = m_model->addCategory();
            m_addSheet->present(localizedFormat(QStringLiteral("Add %@"), localized(StyleModel::rawValue(category))),
                                StyleModel::placeholder(category), m_model->newOptionText(),
                                m_model->newOptionDescription());
        }
    } else {
        m_addSheet->dismiss();
    }
    if (m_model->showEditSheet()) {
        if (!m_editSheet->isVisible()) {
            m_editSheet->present(localized(QStringLiteral("Edit")), StyleModel::placeholder(m_model->editingCategory()),
                                 m_model->editOptionText(), m_model->editDescriptionText());
        }
    } else {
        m_editSheet->dismiss();
    }
}

void StyleEditor::syncToast()
{
    m_toast->setMessage(m_model->toastMessage());
    m_toast->setShowing(m_model->showToast());
    // Raised on every sync so the toast stays above widgets created after it.
    m_toast->raise();
}

void StyleEditor::showChipMenu(StyleOptionChip &chip, const QPoint &globalPosition)
{
    // Only custom options may be edited or deleted from the menu.
    if (!m_model->isCustomOption(chip.name(), chip.category())) {
        return;
    }
    auto *menu = new QMenu(this);
    // The menu frees itself when closed; name and category are copied because the chip may be
    // retired before an action fires.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString name = chip.name();
    const StyleModel::Category category = chip.category();
    menu->addAction(localized(QStringLiteral("Edit")), this,
                    [this, name, category] { m_model->beginEditOption(name, category); });
    menu->addAction(localized(QStringLiteral("Delete")), this,
                    [this, name, category] { m_model->deleteOption(name, category); });
    menu->popup(globalPosition);
}

void StyleEditor::startDrag(StyleOptionChip &chip)
{
    // A drag already running ignores a second start.
    if (m_dragging) {
        return;
    }
    m_model->setDraggedOption(chip.name());
    m_dragging = true;
    // The editor, not the chip, is the drag's source: it outlives any chip, and drop targets tell
    // a drag of ours from a foreign one by it.
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setText(chip.name());
    drag->setMimeData(mime);
    drag->setPixmap(chip.grab());
    drag->setHotSpot(chip.rect().center());
    // exec runs a nested event loop in which the editor itself may be deleted; the guard stops any
    // use of members afterwards.
    const QPointer<StyleEditor> self(this);
    drag->exec(Qt::MoveAction);
    if (!self) {
        return;
    }
    // However the drag ended (on a chip, elsewhere, cancelled), it is over now.
    m_dragging = false;
    m_model->setDraggedOption(std::nullopt);
    // Chips retired during the drag can go now that no drag is delivering to them.
    for (const QPointer<StyleOptionChip> &retired : std::as_const(m_retired)) {
        if (retired) {
            retired->deleteLater();
        }
    }
    m_retired.clear();
    emit dragFinished();
}

void StyleEditor::chipDragEntered(StyleOptionChip &chip, QDragEnterEvent &event)
{
    // Plain text is accepted from anywhere (a drop of it changes nothing); only a drag of ours
    // moves chips.
    if (!event.mimeData()->hasText()) {
        event.ignore();
        return;
    }
    event.setDropAction(Qt::MoveAction);
    event.accept();
    const std::optional<QString> dragged = m_model->draggedOption();
    // Chips move live as the drag enters each one. For example, dragging "X" over chip "Y" calls
    // moveOption("X", "Y", Y's category); foreign drags and a chip entering itself change nothing.
    if (event.source() != this || !m_dragging || !dragged || *dragged == chip.name()) {
        return;
    }
    m_model->moveOption(*dragged, chip.name(), chip.category());
}

void StyleEditor::chipDropped(StyleOptionChip &, QDropEvent &event)
{
    // The order was already changed on entering; a drop only clears the dragged option, which
    // startDrag clears again once exec returns.
    m_model->setDraggedOption(std::nullopt);
    event.setDropAction(Qt::MoveAction);
    event.accept();
}

} // namespace brevilox

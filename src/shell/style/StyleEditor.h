#pragma once

#include "core/i18n/ResourceReader.h"
#include "base/Scheduler.h"
#include "shell/style/StyleModel.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QPushButton;
class QScrollArea;
class QShortcut;

namespace brevilox {

class BXFlowLayout;
class BXToast;
class StyleOptionChip;
class StyleOptionSheet;
class StyleService;

// The Style pane's editor: the description, one section of chips per category with its "Add New"
// button, and a footer with Revert and Save (Ctrl+S). It owns its model, made when the editor is;
// reverting is done by the pane, which replaces the editor (and so the model) with a fresh one.
//
// Chips are kept across model changes and only moved, so that a chip being dragged survives the
// live reordering. Only a drag that started on one of this editor's chips reorders: text dragged
// in from elsewhere is accepted on a chip and ignored.
class StyleEditor final : public QWidget {
    Q_OBJECT
public:
    StyleEditor(StyleService &service, const ResourceReader &resources, Scheduler &scheduler,
                QWidget *parent = nullptr);
    ~StyleEditor() override;

    StyleModel &model() const { return *m_model; }
    // The chips of a category, in their order on screen.
    QList<StyleOptionChip *> chips(StyleModel::Category category) const { return m_chips[index(category)]; }
    StyleOptionChip *chip(const QString &name, StyleModel::Category category) const;
    QPushButton *addButton(StyleModel::Category category) const { return m_addButtons[index(category)]; }
    QPushButton *revertButton() const { return m_revert; }
    QPushButton *saveButton() const { return m_save; }
    StyleOptionSheet *addSheet() const { return m_addSheet; }
    StyleOptionSheet *editSheet() const { return m_editSheet; }
    BXToast *toast() const { return m_toast; }
    // True while a drag started on one of the chips runs.
    bool isDragging() const { return m_dragging; }

    // The drag of a chip, as its chip starts it (public for the chips' hooks and tests).
    void startDrag(StyleOptionChip &chip);
    void chipDragEntered(StyleOptionChip &chip, QDragEnterEvent &event);
    void chipDropped(StyleOptionChip &chip, QDropEvent &event);
    // The context menu of a custom chip ("Edit", "Delete"); absent for a built-in one.
    void showChipMenu(StyleOptionChip &chip, const QPoint &globalPosition);

signals:
    // A drag started on one of the chips has ended, however it ended.
    void dragFinished();
    // Revert was clicked: the owner replaces this editor with a fresh one.
    void revertRequested();

private:
    static int index(StyleModel::Category category) { return static_cast<int>(category); }
    QWidget *buildSection(StyleModel::Category category);
    void syncChips();
    void syncChips(StyleModel::Category category);
    StyleOptionChip *makeChip(const QString &name, StyleModel::Category category);
    void retire(StyleOptionChip *chip);
    void syncFooter();
    void syncTabOrder();
    void syncSheets();
    void syncToast();

    StyleModel *m_model;
    QScrollArea *m_scroll = nullptr;
    QList<StyleOptionChip *> m_chips[3];
    BXFlowLayout *m_flows[3] = {};
    QPushButton *m_addButtons[3] = {};
    QPushButton *m_revert = nullptr;
    QPushButton *m_save = nullptr;
    StyleOptionSheet *m_addSheet = nullptr;
    StyleOptionSheet *m_editSheet = nullptr;
    BXToast *m_toast = nullptr;
    bool m_dragging = false;
    // Chips removed while a drag runs: deleted once it has ended, since the drag runs inside the
    // event handler of the chip it started on.
    QList<QPointer<StyleOptionChip>> m_retired;
    QMetaObject::Connection m_focusWatch; // the application-wide focus watch, cut before the children go
};

} // namespace brevilox

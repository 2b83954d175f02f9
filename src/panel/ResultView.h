#pragma once

#include "base/Scheduler.h"
#include "panel/PanelAlertLabel.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace brevilox {

class AnswerEditor;
class BXButton;
class LoadingPlaceholderView;

class PanelViewModel;
class PanelIconButton;

// The result screen: the answer in an editable box (edits go straight into the view model), a
// sweeping placeholder while a run is in flight, the run's error over the empty box, the message of
// a failed apply, and copy (Ctrl+Shift+C), Retake (Ctrl+R) and Apply (Ctrl+Return).
//
// Copy and the editor are truly disabled while there is nothing to copy or a run is in flight.
// Retake and Apply only look disabled: a click or their shortcut still reaches the view model,
// which decides (an apply without an answer does nothing; a retake replaces the run in flight).
class ResultView final : public QWidget {
    Q_OBJECT
public:
    ResultView(PanelViewModel &viewModel, Scheduler &scheduler, QWidget *parent = nullptr);
    ~ResultView() override;

    QString titleText() const;
    PanelIconButton *copyButton() const { return m_copy; }
    AnswerEditor *editor() const { return m_editor; }
    LoadingPlaceholderView *placeholder() const { return m_placeholder; }
    QWidget *errorOverlay() const { return m_error; }
    QString errorText() const;
    PanelAlertLabel *applyMessageLabel() const { return m_applyMessage; }
    BXButton *retakeButton() const { return m_retake; }
    BXButton *applyButton() const { return m_apply; }

    // Before the view is shown again: the view model's state, and the answer set afresh.
    void reset();

private:
    void refresh();
    void startApply();

    PanelViewModel &m_viewModel;
    QPointer<PanelViewModel> m_viewModelAlive; // for the destructor: the view model may go first
    bool m_answerEdited = false; // the view model's answer is read from this editor
    QLabel *m_title;
    PanelIconButton *m_copy;
    AnswerEditor *m_editor;
    LoadingPlaceholderView *m_placeholder;
    QWidget *m_error;
    QLabel *m_errorIcon;
    QLabel *m_errorText;
    PanelAlertLabel *m_applyMessage;
    BXButton *m_retake;
    BXButton *m_apply;
};

} // namespace brevilox

#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace brevilox {

class PanelTextEdit;
class PanelViewModel;

// The command screen's content: where the text came from, the text itself (selectable, not
// editable, scrolling when long) and a hint naming the command a run would apply. Reads the view
// model only; redraws on its changes.
class CapturedTextView final : public QWidget {
    Q_OBJECT
public:
    explicit CapturedTextView(PanelViewModel &viewModel, QWidget *parent = nullptr);

    QString labelText() const;
    QString capturedText() const;
    QString hintText() const;

    // Before the view is shown again: the view model's state, with the text set afresh (no
    // selection, scrolled to the top).
    void reset();

private:
    void refresh();

    PanelViewModel &m_viewModel;
    QLabel *m_label;
    PanelTextEdit *m_text;
    QLabel *m_hint;
    bool m_shown = false;
};

} // namespace brevilox

#pragma once

#include "capture/CapturedText.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace brevilox {

class PanelViewModel;
class PanelIconButton;

// The top strip of every panel screen: the logo and product name, where the text came from (one
// line, cut with an ellipsis), and the close button.
class PanelHeader final : public QWidget {
    Q_OBJECT
public:
    explicit PanelHeader(PanelViewModel &viewModel, QWidget *parent = nullptr);

    // The source line for a capture: the clipboard's line for a reply's text (even one that carries
    // an application name), the application's line for a selection, none without either.
    static std::optional<QString> sourceLine(const std::optional<CapturedText> &captured);

    QString titleText() const;
    // The full source line as shown (empty and hidden when there is none).
    QString sourceText() const;
    QLabel *sourceLabel() const { return m_source; }
    PanelIconButton *closeButton() const { return m_close; }

private:
    void refresh();

    PanelViewModel &m_viewModel;
    QLabel *m_title;
    QLabel *m_source;
    PanelIconButton *m_close;
};

} // namespace brevilox

#pragma once

#include "base/Scheduler.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace brevilox {

class BXButton;
class PanelViewModel;

// A centred message that stands instead of a working screen: a large emoji, a title, an
// explanation that wraps (never truncated) and, where the user can act, one button that also
// answers Return. The three walls of the panel are made by the builders from the view model.
class PanelWallView final : public QWidget {
    Q_OBJECT
public:
    // How the title reaches assistive technologies.
    enum class TitleVoice {
        Plain, // read when the user walks to it
        Alert, // announced as soon as it shows (PanelAlertLabel)
    };

    PanelWallView(Scheduler &scheduler, QString emoji, QString title, QString description,
                  std::optional<QString> buttonTitle, std::function<void()> action, QWidget *parent = nullptr,
                  TitleVoice titleVoice = TitleVoice::Plain);

    // Nothing was captured: names the shortcut that opens the panel; no button. When the session
    // refused to read (a password field), the wall says that instead, announced, with no hint.
    static PanelWallView *empty(PanelViewModel &viewModel, Scheduler &scheduler);
    // Accessibility is off: `requestAccess` asks for it (and opens the settings); then the panel closes.
    static PanelWallView *needPermission(PanelViewModel &viewModel, Scheduler &scheduler,
                                         std::function<void()> requestAccess);
    // No backend session: the panel closes, then the sign-in window is asked for.
    static PanelWallView *needLogin(PanelViewModel &viewModel, Scheduler &scheduler);

    QString emoji() const { return m_emoji; }
    QString title() const { return m_title; }
    QString description() const { return m_description; }
    std::optional<QString> buttonTitle() const { return m_buttonTitle; }
    // The button, or null when the wall has none.
    BXButton *button() const { return m_button; }
    QLabel *descriptionLabel() const { return m_descriptionLabel; }

private:
    QString m_emoji;
    QString m_title;
    QString m_description;
    std::optional<QString> m_buttonTitle;
    std::function<void()> m_action;
    QLabel *m_descriptionLabel = nullptr;
    BXButton *m_button = nullptr;
};

} // namespace brevilox

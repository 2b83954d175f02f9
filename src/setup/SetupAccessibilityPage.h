#pragma once

#include <QWidget>

class QLabel;

namespace brevilox {

class Scheduler;
class SetupModel;
class SetupPillButton;

// The permission page: what the switch does, three numbered steps, a button that turns the
// desktop's accessibility on and opens its settings, and the Check button following the model's
// check (idle: Check; checking: disabled with a spinner; checked: a check mark that ignores clicks).
// The not-yet line is always laid out, so showing it never moves the page.
class SetupAccessibilityPage final : public QWidget {
    Q_OBJECT
public:
    SetupAccessibilityPage(SetupModel &model, Scheduler &scheduler, QWidget *parent = nullptr);

    SetupPillButton *openSettingsButton() const { return m_openSettings; }
    SetupPillButton *checkButton() const { return m_check; }
    QLabel *notYetLabel() const { return m_notYet; }
    bool showsNotYet() const { return m_showsNotYet; }

private:
    void refresh();

    SetupModel &m_model;
    Scheduler &m_scheduler;
    SetupPillButton *m_openSettings;
    SetupPillButton *m_check;
    QLabel *m_notYet;
    bool m_showsNotYet = false;
};

} // namespace brevilox

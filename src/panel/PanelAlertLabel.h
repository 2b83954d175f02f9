#pragma once

#include <QLabel>

namespace brevilox {

// A label whose text is a message the user must hear as well as see (a refusal, a failed apply):
// assistive technologies see it as an alert named by its text, and it is announced each time it
// appears or its text changes while it shows. An empty message hides the label.
class PanelAlertLabel final : public QLabel {
    Q_OBJECT
public:
    explicit PanelAlertLabel(QWidget *parent = nullptr);

    void setMessage(const QString &message);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void announce();
};

} // namespace brevilox

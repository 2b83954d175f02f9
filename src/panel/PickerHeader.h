#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace brevilox {

class PanelIconButton;

// The top row of every picker: a back button, the title kept near the middle, and a clear block
// that balances the back button.
class PickerHeader final : public QWidget {
    Q_OBJECT
public:
    PickerHeader(QString title, std::function<void()> onBack, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    PanelIconButton *backButton() const { return m_back; }

private:
    PanelIconButton *m_back;
    QLabel *m_title;
    std::function<void()> m_onBack;
};

} // namespace brevilox

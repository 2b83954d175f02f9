#pragma once

#include <QWidget>

class QLabel;

namespace brevilox {

class PanelIconButton;

// The top row of every picker: a back button, the title kept near the middle, and a clear block
// that balances the back button.
class PickerHeader final : public QWidget {
    Q_OBJECT
public:
    explicit PickerHeader(QString title, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    PanelIconButton *backButton() const { return m_back; }

signals:
    void backClicked();

private:
    PanelIconButton *m_back;
    QLabel *m_title;
};

} // namespace brevilox

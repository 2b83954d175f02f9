#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brevilox {

// The sheet in which an option is added or edited, laid over the editor with the editor dimmed
// behind it: a title, the name and description fields, Cancel (Escape) and Submit (Return, and
// Return in either field). Submit is disabled while the trimmed name is empty, but Return in a
// field submits whatever the name holds: the model ignores a blank one.
class StyleOptionSheet final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;

    explicit StyleOptionSheet(QWidget *host);

    // Fills the sheet and shows it over its host, the name field focused.
    void present(const QString &title, const QString &placeholder, const QString &name, const QString &description);
    void dismiss();

    QString name() const;
    QString description() const;
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *descriptionField() const { return m_description; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString title() const;

signals:
    // The user typed in a field (not a text set by present()).
    void nameEdited(const QString &text);
    void descriptionEdited(const QString &text);
    // Submit, or Return in a field, while the sheet is shown.
    void submitted();
    // Cancel or Escape.
    void cancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void updateSubmit();
    void submit();
    void cancel();

    QWidget *m_panel;
    QLabel *m_title;
    QLineEdit *m_name;
    QLineEdit *m_description;
    QPushButton *m_cancel;
    QPushButton *m_submit;
    // Where the focus was when the sheet opened.
    QPointer<QWidget> m_returnFocus;
};

} // namespace brevilox

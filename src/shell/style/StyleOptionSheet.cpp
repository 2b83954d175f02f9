/*
 * An overlay that covers its host widget, dims it, and draws a white rounded panel holding a
 * title, the name and description fields, Cancel and Submit. It reports the user's choice through
 * the submitted and cancelled signals and never closes itself; the receiver decides whether to
 * call dismiss(). present() fills the sheet, places the panel, remembers where focus was and shows
 * it; dismiss() hides it and hands that focus back. While the sheet is shown, an event filter on
 * the host keeps the overlay sized to the host, and Tab cycles only through the panel's controls.
 */
#include "shell/style/StyleOptionSheet.h"

#include "core/i18n/Localization.h"
#include "design/BXColor.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevilox {

StyleOptionSheet::StyleOptionSheet(QWidget *host) : QWidget(host)
{
    // The sheet starts hidden, so eventFilter and submit() do nothing until present() shows it.
    hide();
    host->installEventFilter(this);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("sheetPanel"));
    m_panel->setFixedWidth(kWidth);
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    m_title = new QLabel(m_panel);
    QFont headline = m_title->font();
    headline.setPixelSize(13);
    headline.setWeight(QFont::Bold);
    m_title->setFont(headline);
    layout->addWidget(m_title);

    m_name = new QLineEdit(m_panel);
    m_description = new QLineEdit(m_panel);
    m_description->setPlaceholderText(localized(QStringLiteral("Description (optional)")));
    m_description->setAccessibleName(m_description->placeholderText());
    layout->addWidget(m_name);
    layout->addWidget(m_description);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(localized(QStringLiteral("Cancel")), m_panel);
    m_submit = new QPushButton(localized(QStringLiteral("Submit")), m_panel);
    m_submit->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_submit);
    layout->addLayout(buttons);

    connect(m_name, &QLineEdit::textEdited, this, &StyleOptionSheet::nameEdited);
    // textChanged also fires for the setText in present(), so Submit's enabled state follows
    // prefilled names as well as typed ones.
    connect(m_name, &QLineEdit::textChanged, this, &StyleOptionSheet::updateSubmit);
    connect(m_description, &QLineEdit::textEdited, this, &StyleOptionSheet::descriptionEdited);
    // Return in either field submits once: returnPressed alone, the key itself is consumed there.
    connect(m_name, &QLineEdit::returnPressed, this, &StyleOptionSheet::submit);
    connect(m_description, &QLineEdit::returnPressed, this, &StyleOptionSheet::submit);
    connect(m_submit, &QPushButton::clicked, this, &StyleOptionSheet::submit);
    connect(m_cancel, &QPushButton::clicked, this, &StyleOptionSheet::cancel);
    // The name starts empty, so Submit starts disabled.
    updateSubmit();
}

void StyleOptionSheet::present(const QString &title, const QString &placeholder, const QString &name,
                               const QString &description)
{
    m_title->setText(title);
    m_name->setPlaceholderText(placeholder);
    // A screen reader names the field by its prompt, which the user no longer sees once typing.
    m_name->setAccessibleName(placeholder);
    m_name->setText(name);
    m_description->setText(description);
    setGeometry(parentWidget()->rect());
    // The panel is sized to its contents before it is placed, because the vertical position
    // depends on its height.
    m_panel->adjustSize();
    // With a host of 800x600 and a panel of 360x240, the panel goes to x (800-360)/2=220 and y
    // (600-240)/3=120. A panel taller than the host is pinned to the top at y 0.
    m_panel->move((width() - m_panel->width()) / 2, std::max(0, (height() - m_panel->height()) / 3));
    // A present() while the sheet is already shown keeps the focus recorded the first time. Focus
    // already inside the sheet is never recorded, so dismiss() cannot return focus to a hidden
    // field.
    if (!isVisible()) {
        QWidget *focus = QApplication::focusWidget();
        m_returnFocus = focus && !isAncestorOf(focus) ? focus : nullptr;
    }
    show();
    raise();
    m_name->setFocus(Qt::OtherFocusReason);
}

void StyleOptionSheet::dismiss()
{
    if (!isVisible()) {
        return;
    }
    // This is read before hide(), which takes focus away from the sheet's fields. Focus is handed
    // back only when it was inside the sheet, so a dismiss does not pull focus from wherever the
    // user has moved it.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    hide();
    if (hadFocus && m_returnFocus && m_returnFocus->isVisible()) {
        m_returnFocus->setFocus(Qt::OtherFocusReason);
    }
    m_returnFocus = nullptr;
}

bool StyleOptionSheet::focusNextPrevChild(bool next)
{
    if (!isVisible()) {
        return QWidget::focusNextPrevChild(next);
    }
    // Round the sheet's own controls: the editor behind it is out of reach until it closes.
    QList<QWidget *> controls;
    for (QWidget *control : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_description),
                             static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_submit)}) {
        // Submit drops out of the cycle while it is disabled by an empty name.
        if (control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)) {
            controls << control;
        }
    }
    if (controls.isEmpty()) {
        // Returning true even with nothing to focus keeps Tab from leaving the sheet.
        return true;
    }
    const qsizetype at = controls.indexOf(QApplication::focusWidget());
    const qsizetype count = controls.size();
    // With four controls and focus on Submit (at 3), next gives (3+1)%4=0, the name field.
    // Previous from the name field gives (0+3)%4=3. When focus is on none of the controls, forward
    // goes to the first control and backward goes to the last.
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    controls.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QString StyleOptionSheet::name() const
{
    return m_name->text();
}

QString StyleOptionSheet::description() const
{
    return m_description->text();
}

QString StyleOptionSheet::title() const
{
    return m_title->text();
}

void StyleOptionSheet::updateSubmit()
{
    // A name of only spaces counts as empty.
    m_submit->setEnabled(!m_name->text().trimmed().isEmpty());
}

void StyleOptionSheet::submit()
{
    // returnPressed or clicked can still arrive while the sheet is hidden; only a shown sheet
    // reports a submit.
    if (isVisible()) {
        emit submitted();
    }
}

void StyleOptionSheet::cancel()
{
    emit cancelled();
}

void StyleOptionSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool StyleOptionSheet::eventFilter(QObject *watched, QEvent *event)
{
    // This repeats present()'s placement without adjustSize. The event is still passed on, so the
    // host handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        m_panel->move((width() - m_panel->width()) / 2, std::max(0, (height() - m_panel->height()) / 3));
    }
    return QWidget::eventFilter(watched, event);
}

void StyleOptionSheet::paintEvent(QPaintEvent *)
{
    // The editor behind the sheet is dimmed and takes no clicks.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 60));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0, 0, 0, 40));
    painter.setBrush(BXColor::white().resolved(this));
    // The half-pixel outset puts the one-pixel antialiased outline on the panel's edge rather than
    // inside it.
    painter.drawRoundedRect(QRectF(m_panel->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5), 10, 10);
}

} // namespace brevilox

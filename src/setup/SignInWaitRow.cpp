/*
 * Builds a centred row of two link-styled buttons and shows or hides them through `setState`. The
 * copy button puts the stored address on the clipboard and switches its label to a confirmation.
 * The cancel button only re-emits `cancelRequested`.
 */
#include "setup/SignInWaitRow.h"

#include "core/i18n/Localization.h"
#include "design/BXColor.h"
#include "design/BXKeyboardFocus.h"
#include "design/BXLightPalette.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>

namespace brevilox {

namespace {

QPushButton *link(const QString &text, const QString &name, QWidget *parent)
{
    // Each link is a flat push button restyled by a style sheet. The focused state swaps 2 px of
    // padding for a border in the link colour.
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = QApplication::font();
    font.setPixelSize(12);
    button->setFont(font);
    // With tab-only focus, a mouse click does not move the focus onto the link or show its ring.
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px; }"
                                         "QPushButton:focus { border: %2px solid %1; border-radius: 6px; padding: 4px; }")
                              .arg(BXColor::linkBlue().light().name())
                              .arg(int(BXKeyboardFocus::kRingWidth)));
    BXLightPalette::holdOnStyled(*button, BXColor::background().light());
    return button;
}

} // namespace

SignInWaitRow::SignInWaitRow(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Stretches on both sides keep the two links centred in the row.
    layout->addStretch(1);
    m_copy = link(localized(QStringLiteral("mac.login.copyAddress")), QStringLiteral("copyAddressButton"), this);
    m_cancel = link(localized(QStringLiteral("mac.login.cancel")), QStringLiteral("cancelButton"), this);
    layout->addWidget(m_copy);
    layout->addWidget(m_cancel);
    layout->addStretch(1);
    connect(m_copy, &QAbstractButton::clicked, this, &SignInWaitRow::copy);
    connect(m_cancel, &QAbstractButton::clicked, this, &SignInWaitRow::cancelRequested);
    // The row starts hidden, with no address stored.
    setState(false, QUrl());
}

void SignInWaitRow::setState(bool waiting, const QUrl &address)
{
    // The label is reset only when the address changes. Repeated calls for the same attempt keep
    // the "copied" confirmation, while a new address brings back the copy label.
    if (address != m_address) {
        m_address = address;
        m_copy->setText(localized(QStringLiteral("mac.login.copyAddress")));
    }
    m_copy->setVisible(waiting && !address.isEmpty());
    m_cancel->setVisible(waiting);
    // When not waiting, the whole row disappears, not just its buttons.
    setVisible(waiting);
}

void SignInWaitRow::copy()
{
    // Without an address, a click does nothing.
    if (m_address.isEmpty()) {
        return;
    }
    // The clipboard takes ownership of the MIME data handed to `setMimeData`.
    auto *data = new QMimeData;
    // The fully encoded form keeps the percent-escapes, so the pasted address matches byte for
    // byte.
    data->setText(m_address.toString(QUrl::FullyEncoded));
    // Clipboard managers keep no history of it.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data);
    m_copy->setText(localized(QStringLiteral("mac.login.addressCopied")));
}

} // namespace brevilox

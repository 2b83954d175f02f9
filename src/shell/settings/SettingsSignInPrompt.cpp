#include "shell/settings/SettingsSignInPrompt.h"

#include "core/i18n/Localization.h"
#include "design/BXColor.h"
#include "design/BXKeyboardFocus.h"
#include "design/BXLightPalette.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevilox {

SettingsSignInPrompt::SettingsSignInPrompt(const QString &message, std::function<void()> signIn, QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette; // only the roles set here; the rest from the window
    palette.setColor(QPalette::Window, BXColor::white().light());
    setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(14);
    layout->addStretch(1);

    m_message = new QLabel(message, this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    QFont font = m_message->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    m_message->setFont(font);
    QPalette messagePalette; // only the roles set here; the rest from the window
    messagePalette.setColor(QPalette::WindowText, BXColor::textSecondary().light());
    m_message->setPalette(messagePalette);
    layout->addWidget(m_message);

    m_button = new QPushButton(localized(QStringLiteral("mac.menu.signIn")), this);
    makeProminent(*m_button);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(m_button, &QPushButton::clicked, this, [signIn = std::move(signIn)] {
        if (signIn) {
            signIn();
        }
    });
}

void SettingsSignInPrompt::makeProminent(QPushButton &button)
{
    button.setDefault(true);
    // The ring below marks the keyboard's focus: a click does not take it (as on every control
    // whose ring is the design's), so a clicked button does not light up.
    button.setFocusPolicy(Qt::TabFocus);
    // The border is the fill until the button has the keyboard focus: then it is the design's ring
    // (the style's own is navy on navy).
    button.setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: %4px solid %1;"
                                        " border-radius: 6px; padding: 3px 12px; }"
                                        "QPushButton:pressed { background: %2; border-color: %2; }"
                                        "QPushButton:focus { border-color: %3; }"
                                        "QPushButton:disabled { background: rgba(0,0,0,25); color: rgba(0,0,0,90);"
                                        " border-color: transparent; }")
                             .arg(BXColor::navy().light().name(), BXColor::navyPressed().light().name(),
                                  BXKeyboardFocus::ringColor().name())
                             .arg(int(BXKeyboardFocus::kRingWidth)));
    BXLightPalette::holdOnStyled(button, BXColor::white().light());
}

QString SettingsSignInPrompt::message() const
{
    return m_message->text();
}

} // namespace brevilox

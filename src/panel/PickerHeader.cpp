#include "panel/PickerHeader.h"

#include "core/i18n/Localization.h"
#include "panel/PanelIconButton.h"
#include "panel/PanelStyle.h"

#include <QHBoxLayout>
#include "design/BXEmojiText.h"

#include <QLabel>

namespace brevilox {

PickerHeader::PickerHeader(QString title, QWidget *parent)
    : QWidget(parent), m_back(new PanelIconButton(QStringLiteral("ic_chevron.left"), QSizeF(16, 16), this)),
      m_title(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 12);
    layout->setSpacing(8);

    m_back->setLabel(localized(QStringLiteral("Go back")), panelFont(12, QFont::Medium), 2);
    m_back->setTint(panelColor(BXColor::textSecondary()));
    connect(m_back, &QAbstractButton::clicked, this, &PickerHeader::backClicked);
    layout->addWidget(m_back, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    styleText(m_title, 14, QFont::DemiBold, BXColor::textPrimary());
    BXEmojiText::setLabelText(m_title, title);
    layout->addWidget(m_title, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addSpacing(60); // balances the back button
}

QString PickerHeader::title() const
{
    return BXEmojiText::labelText(m_title);
}

void PickerHeader::setTitle(const QString &title)
{
    BXEmojiText::setLabelText(m_title, title);
}

} // namespace brevilox

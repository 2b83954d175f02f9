/*
 * Builds a picker's top row: a back button whose clicks are passed on as backClicked, a title
 * label that may hold emoji, and fixed spacing on the right that offsets the back button so the
 * title sits near the middle. title() and setTitle() read and write the label through BXEmojiText,
 * the same helper the constructor uses.
 */
#include "panel/PickerHeader.h"

#include "core/i18n/Localization.h"
#include "panel/PanelIconButton.h"
#include "panel/PanelStyle.h"

#include <QHBoxLayout>
#include "design/BXEmojiText.h"

#include <QLabel>

namespace brevilox {
namespace {

// Padding inside the back button around its label. Its left part is taken back out of the row's
// left margin: 16 - 6 gives a margin of 10, and the label still starts 16 px in.
const QMarginsF kBackPadding(6, 4, 6, 4);

} // namespace

PickerHeader::PickerHeader(QString title, QWidget *parent)
    : QWidget(parent), m_back(new PanelIconButton(QStringLiteral("ic_chevron.left"), QSizeF(16, 16), this)),
      m_title(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    // The back button's padding keeps its focus ring off its label; the label stays 16 px in.
    layout->setContentsMargins(16 - int(kBackPadding.left()), 0, 16, 12);
    layout->setSpacing(8);

    m_back->setLabel(localized(QStringLiteral("Go back")), panelFont(12, QFont::Medium), 2);
    m_back->setTint(panelColor(BXColor::textSecondary()));
    m_back->setPadding(kBackPadding);
    connect(m_back, &QAbstractButton::clicked, this, &PickerHeader::backClicked);
    layout->addWidget(m_back, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    styleText(m_title, 14, QFont::DemiBold, BXColor::textPrimary());
    // The title goes through the emoji-aware setter, and title() reads it back through the
    // matching getter rather than QLabel::text().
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

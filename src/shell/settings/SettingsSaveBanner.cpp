#include "shell/settings/SettingsSaveBanner.h"

#include "core/i18n/LanguageManager.h"
#include "shell/settings/SettingsSaveNotice.h"

#include <QFont>

namespace brevilox {

SettingsSaveBanner::SettingsSaveBanner(SettingsSaveNotice &notice, LanguageManager &languages, int width,
                                       QWidget *parent)
    : QLabel(parent), m_notice(notice)
{
    setObjectName(QStringLiteral("settingsSaveBanner"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setFixedWidth(width);
    // The settings window is drawn light whatever the desktop's theme: so is its warning.
    setStyleSheet(QStringLiteral("QLabel { background: #fdecea; color: #8a0010; padding: 8px 12px;"
                                 " border-bottom: 1px solid #f5c2c0; }"));
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
    connect(&m_notice, &SettingsSaveNotice::changed, this, &SettingsSaveBanner::refresh);
    connect(&languages, &LanguageManager::effectiveLanguageChanged, this, &SettingsSaveBanner::refresh);
    refresh();
}

void SettingsSaveBanner::refresh()
{
    const QString text = m_notice.text();
    setText(text);
    setAccessibleName(text);
    // As tall as the wrapped text: the window grows by that much and no more.
    setFixedHeight(text.isEmpty() ? 0 : heightForWidth(width()));
    setVisible(!text.isEmpty());
}

} // namespace brevilox

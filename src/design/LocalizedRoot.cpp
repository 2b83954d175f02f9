#include "design/LocalizedRoot.h"

#include "core/i18n/Localization.h"
#include "design/BXKeyboardFocus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevilox {

LocalizedRoot::LocalizedRoot(LanguageManager &languageManager, ContentFactory factory, QWidget *parent)
    : QWidget(parent), m_languageManager(languageManager), m_factory(std::move(factory))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build();
    qApp->installEventFilter(this);
    connect(&m_languageManager, &LanguageManager::effectiveLanguageChanged, this, &LocalizedRoot::rebuildIfNeeded);
}

void LocalizedRoot::rebuildIfNeeded()
{
    if (m_builtLanguage == m_languageManager.effectiveLanguage()
        && m_builtWithTable == static_cast<bool>(m_languageManager.activeLanguageBundle())) {
        return;
    }
    build();
}

void LocalizedRoot::build()
{
    m_builtLanguage = m_languageManager.effectiveLanguage();
    m_builtWithTable = static_cast<bool>(m_languageManager.activeLanguageBundle());
    const QLocale locale(m_builtLanguage);
    setLocale(locale);

    if (QWidget *old = m_content) {
        // The change may come from inside the old content (the language picker lives in it), so
        // it goes once control has left it.
        layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    QWidget *content = m_factory ? m_factory() : nullptr;
    m_content = content;
    if (content) {
        content->setLocale(locale);
        layout()->addWidget(content);
    }
    applyTitle();
}

void LocalizedRoot::setWindowTitleKey(const QString &key)
{
    m_titleKey = key;
    applyTitle();
}

void LocalizedRoot::applyTitle()
{
    if (!m_titleKey.isEmpty()) {
        window()->setWindowTitle(localized(m_titleKey));
    }
}

bool LocalizedRoot::eventFilter(QObject *watched, QEvent *event)
{
    // Return on a focused push button of Qt's presses it only in a dialog (Space everywhere): ours
    // press on both. Seen before the button, so the key is the one aimed at it; check boxes and the
    // like keep Space alone, as everywhere on the desktop.
    if (event->type() != QEvent::KeyPress || !BXKeyboardFocus::isActivation(static_cast<QKeyEvent *>(event))
        || static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
        return QWidget::eventFilter(watched, event);
    }
    auto *push = qobject_cast<QPushButton *>(watched);
    const bool pressesItself = push && (push->isDefault() || push->autoDefault());
    if (push && !pressesItself && push->isEnabled() && push->hasFocus() && isAncestorOf(push)) {
        push->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace brevilox

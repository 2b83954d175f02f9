#include "design/LocalizedRoot.h"

#include <QVBoxLayout>

namespace brevilox {

LocalizedRoot::LocalizedRoot(LanguageManager &languageManager, ContentFactory factory, QWidget *parent)
    : QWidget(parent), m_languageManager(languageManager), m_factory(std::move(factory))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build();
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
}

} // namespace brevilox

#pragma once

#include "core/i18n/LanguageManager.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace brevilox {

// The host of every window's content: builds the content from `factory` and builds it anew, in
// the new language's locale, whenever the language in force changes (or its table comes or goes),
// so that every text is looked up again.
class LocalizedRoot final : public QWidget {
    Q_OBJECT
public:
    using ContentFactory = std::function<QWidget *()>;

    LocalizedRoot(LanguageManager &languageManager, ContentFactory factory, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }

private:
    void rebuildIfNeeded();
    void build();

    LanguageManager &m_languageManager;
    ContentFactory m_factory;
    QPointer<QWidget> m_content;
    QString m_builtLanguage;
    bool m_builtWithTable = false; // a language without its table reads the main table
};

} // namespace brevilox

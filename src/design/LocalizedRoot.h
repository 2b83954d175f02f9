#pragma once

#include "core/i18n/LanguageManager.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace brevilox {

// The host of every window's content: builds the content from `factory` and builds it anew, in
// the new language's locale, whenever the language in force changes (or its table comes or goes),
// so that every text is looked up again — the window's title too, when a title key is given.
//
// It also gives every push button inside the Return key: Qt's press only on Space outside
// dialogs, ours press on both.
class LocalizedRoot final : public QWidget {
    Q_OBJECT
public:
    using ContentFactory = std::function<QWidget *()>;

    LocalizedRoot(LanguageManager &languageManager, ContentFactory factory, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }

    // The text key of the title of the window this root sits in, looked up now and again with
    // every rebuild.
    void setWindowTitleKey(const QString &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildIfNeeded();
    void build();
    void applyTitle();

    LanguageManager &m_languageManager;
    ContentFactory m_factory;
    QPointer<QWidget> m_content;
    QString m_builtLanguage;
    bool m_builtWithTable = false; // a language without its table reads the main table
    QString m_titleKey;
};

} // namespace brevilox

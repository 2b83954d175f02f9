#pragma once

#include <QLabel>

namespace brevilox {

class LanguageManager;
class SettingsSaveNotice;

// The settings window's line above its tabs while the settings cannot be kept: what the notice
// says, in the language in force, wrapped to the window's width. Hidden while they are kept.
class SettingsSaveBanner final : public QLabel {
    Q_OBJECT
public:
    // `notice` and `languages` outlive the banner.
    SettingsSaveBanner(SettingsSaveNotice &notice, LanguageManager &languages, int width, QWidget *parent = nullptr);

private:
    void refresh();

    SettingsSaveNotice &m_notice;
};

} // namespace brevilox

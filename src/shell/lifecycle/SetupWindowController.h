#pragma once

#include "base/Scheduler.h"
#include "setup/SetupModel.h"
#include "setup/SetupPage.h"
#include "setup/SetupWindow.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace brevilox {

class AccessibilityCapabilityGate;
class AnalyticsManager;
class AppModel;
class KeychainManager;
class LanguageManager;
class LoginViewModel;
class MotionPreference;
class UserDefaultsManager;

// The first-run set-up window's owner. It builds window and flow model on a show when there is
// none (with a new sign-in view model of its own and facts taken then), drops both when the window
// closes, marks set-up completed whenever the walkthrough reaches its last page, and hands off to
// the command panel or the settings window from there.
//
// Closing never deletes under running code: the window and the model go with deleteLater, after
// the button handler that closed them has returned. A sign-in still waiting on the browser ends
// silently with its view model.
class SetupWindowController {
public:
    struct Dependencies {
        AppModel &app;
        LanguageManager &languages;
        Scheduler &scheduler;
        UserDefaultsManager &defaults;
        KeychainManager &keychain;
        AnalyticsManager &analytics;
        AccessibilityCapabilityGate &gate;
        std::function<std::unique_ptr<LoginViewModel>()> makeLoginViewModel;
        // Whether the desktop asks for reduced motion; none means motion is never reduced. Outlives
        // the controller.
        const MotionPreference *motion = nullptr;
    };

    SetupWindowController();
    ~SetupWindowController();

    // Until configured (the coordinator's tests), show() only counts.
    void configure(Dependencies dependencies);
    bool isConfigured() const { return m_deps != nullptr; }

    // Builds the window when there is none (after asking whether someone is signed in), then
    // brings it to the front. A show while one is being built only brings it up once it is.
    void show();
    void handOff(SetupHandOff handOff);

    SetupWindow *window() const { return m_window; }
    SetupModel *model() const { return m_model; }
    int showCount() const { return m_showCount; }
    bool isBuilding() const { return m_building; }

private:
    QCoro::Task<> buildAndShow();
    void makeWindow(bool signedIn, bool trusted);
    void present();
    void windowClosed();

    std::unique_ptr<Dependencies> m_deps;
    QPointer<SetupWindow> m_window;
    QPointer<SetupModel> m_model;
    int m_showCount = 0;
    bool m_building = false;
    // Lets a build that resumes after the controller is gone do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace brevilox

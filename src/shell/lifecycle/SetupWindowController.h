#pragma once

#include "base/Scheduler.h"
#include "setup/SetupModel.h"
#include "setup/SetupPage.h"
#include "setup/SetupWindow.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace brevilox {

class AccessibilityCapabilityGate;
class AnalyticsManager;
class KeychainManager;
class LanguageManager;
class LoginViewModel;
class MotionPreference;
class SetupHost;
class UserDefaultsManager;

// The first-run set-up window's owner. It builds window and flow model on a show when there is
// none (with a new sign-in view model of its own and facts taken then), drops both when the window
// closes, marks set-up completed whenever the walkthrough reaches its last page, and hands off to
// the command panel or the settings window from there.
//
// Closing never deletes under running code: the window and the model go with deleteLater, after
// the button handler that closed them has returned. A sign-in still waiting on the browser ends
// silently with its view model.
class SetupWindowController final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        SetupHost &host; // the coordinator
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

    explicit SetupWindowController(QObject *parent = nullptr);
    ~SetupWindowController() override;

    // Until configured (the coordinator's tests), show() only announces itself.
    void configure(Dependencies dependencies);

    // Builds the window when there is none (after asking whether someone is signed in), then
    // brings it to the front. A show while one is being built only brings it up once it is.
    void show();
    void handOff(SetupHandOff handOff);

    SetupWindow *window() const { return m_window; }
    SetupModel *model() const { return m_model; }
    bool isBuilding() const { return m_building; }

signals:
    // Sent on every show(), before anything is built or brought up.
    void showRequested();

private:
    QCoro::Task<> buildAndShow();
    void makeWindow(bool signedIn, bool trusted);
    void present();
    void windowClosed();

    std::unique_ptr<Dependencies> m_deps;
    QPointer<SetupWindow> m_window;
    QPointer<SetupModel> m_model;
    bool m_building = false;
    // Lets a build that resumes after the controller is gone do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace brevilox

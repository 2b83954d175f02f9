#pragma once

#include "setup/SetupSignIn.h"

#include <QPointer>
#include <QWidget>

namespace brevilox::test {

// Sign-in buttons without a provider: the test sets the busy flags and the error and finishes flows.
class FakeSetupSignIn final : public SetupSignIn {
public:
    bool isGoogleLoading() const override { return googleLoading; }
    bool isAppleLoading() const override { return appleLoading; }
    QString errorMessage() const override { return error; }
    QUrl pageAddress() const override { return page; }
    void signInWithGoogle(QWidget *window) override
    {
        ++googleStarts;
        lastWindow = window;
        set(true, appleLoading);
    }
    void signInWithApple(QWidget *window) override
    {
        ++appleStarts;
        lastWindow = window;
        set(googleLoading, true);
    }
    void cancel() override { ++cancels; }

    void set(bool google, bool apple, const QString &message = {})
    {
        googleLoading = google;
        appleLoading = apple;
        error = message;
        emit stateChanged();
    }
    // Emits succeeded while the busy flags still hold, and only then clears them.
    void succeed()
    {
        emit succeeded();
        set(false, false);
    }

    bool googleLoading = false;
    bool appleLoading = false;
    QString error;
    QUrl page;
    int googleStarts = 0;
    int appleStarts = 0;
    int cancels = 0;
    // A QPointer becomes null once the window is destroyed, so a test cannot reach a deleted
    // widget through it.
    QPointer<QWidget> lastWindow;
};

} // namespace brevilox::test

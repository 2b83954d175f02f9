#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

namespace brevilox {

// The sign-in buttons' side of the set-up window: two flows, their busy flags and error text. The
// application shell implements it over its sign-in view model; each set-up window gets its own.
// Destroying it while a flow waits ends that flow silently: nothing is reported or called after.
class SetupSignIn : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SetupSignIn() override = default;

    virtual bool isGoogleLoading() const = 0;
    virtual bool isAppleLoading() const = 0;
    // Empty when there is no message.
    virtual QString errorMessage() const = 0;
    // The page a waiting flow handed to the browser, for the user to open by hand; empty when none.
    virtual QUrl pageAddress() const = 0;
    // Both start a flow and return at once; `window` is where the buttons sit (none once it is gone).
    virtual void signInWithGoogle(QWidget *window) = 0;
    virtual void signInWithApple(QWidget *window) = 0;
    virtual void cancel() = 0;

    bool isLoading() const { return isGoogleLoading() || isAppleLoading(); }

signals:
    // A busy flag, the error text or the page address changed.
    void stateChanged();
    // A sign-in has completed.
    void succeeded();
};

} // namespace brevilox

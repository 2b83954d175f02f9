/*
 * Builds the sign-in panel as a fixed-size column of widgets and keeps it in step with a
 * LoginViewModel. The constructor stacks the icon, the two texts, the Google and Apple buttons,
 * the wait row and the error line between two equal stretches, so the block stays centred
 * vertically. Button clicks and the wait row's cancel go to the view model through lambdas that
 * check a QPointer to the view. Each change signal of the view model runs refresh(), which rereads
 * all of its state at once; the constructor also calls it, so the panel shows the current state, a
 * not-configured line included, before any signal arrives.
 */
#include "shell/signin/LoginView.h"

#include "core/i18n/Localization.h"
#include "design/BXColor.h"
#include "design/BXImageLibrary.h"
#include "design/BXKeyboardFocus.h"
#include "design/BXLightPalette.h"
#include "shell/signin/LoginViewModel.h"
#include "setup/SignInWaitRow.h"
#include "shell/signin/SignInButton.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brevilox {

namespace {

// Starts from the application font so the family follows the platform; only the pixel size and
// weight change.
QFont fontOf(int pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QLabel *textLabel(const QString &text, int pixelSize, QFont::Weight weight, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(fontOf(pixelSize, weight));
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    QPalette palette; // only the roles set here; the rest from the window
    // All three colour groups get the colour, so the text keeps it when the window is inactive or
    // the label is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, colour);
    }
    label->setPalette(palette);
    return label;
}

// The application icon, 64 pixels, clipped to a rounded square.
QPixmap appIcon(qreal devicePixelRatio)
{
    const QSizeF size(64, 64);
    const QImage image = BXImageLibrary::render(QStringLiteral("app-icon"), size, devicePixelRatio);
    // The backing store is 64 times the ratio (128 by 128 at ratio 2), while setDevicePixelRatio
    // keeps the logical size at 64 by 64; the transparent fill leaves the clipped corners clear.
    QPixmap pixmap(QSize(64, 64) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // A radius of 14 on a 64-pixel square rounds the corners without cutting into the icon's body.
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), 14, 14);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(QPointF(0, 0), size), image);
    return pixmap;
}

QWidget *gap(int height, QWidget *parent)
{
    auto *spacer = new QWidget(parent);
    spacer->setFixedHeight(height);
    return spacer;
}

} // namespace

LoginView::LoginView(LoginViewModel &viewModel, std::function<QWidget *()> window, QWidget *parent)
    : QWidget(parent), m_viewModel(&viewModel), m_window(std::move(window))
{
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette palette; // only the roles set here; the rest from the window
    palette.setColor(QPalette::Window, BXColor::background().light());
    setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(0);
    layout->addStretch(1);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setFixedSize(64, 64);
    // Drawn at twice the size at least, so that it stays sharp in renders and on scaled screens.
    icon->setPixmap(appIcon(std::max<qreal>(2.0, qApp->devicePixelRatio())));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(gap(16, this));
    layout->addWidget(textLabel(localized(QStringLiteral("mac.login.title")), 18, QFont::DemiBold,
                                BXColor::textPrimary().light(), this));
    layout->addWidget(gap(6, this));
    layout->addWidget(textLabel(localized(QStringLiteral("mac.login.subtitle")), 12, QFont::Normal,
                                BXColor::textSecondary().light(), this));
    layout->addWidget(gap(28, this));

    m_google = new SignInButton(SignInButton::Look::Google, localized(QStringLiteral("mac.login.google")), this);
    m_google->setObjectName(QStringLiteral("googleButton"));
    layout->addWidget(m_google);
    layout->addWidget(gap(10, this));
    m_apple = new SignInButton(SignInButton::Look::Apple, localized(QStringLiteral("mac.login.apple")), this);
    m_apple->setObjectName(QStringLiteral("appleButton"));
    layout->addWidget(m_apple);

    // A flow that waits on the browser can be given up here rather than only by its time-out, and
    // its page opened by hand when no browser came up.
    m_wait = new SignInWaitRow(this);
    layout->addWidget(m_wait);

    // The gap is a widget of its own so refresh() can hide it with the error line, leaving no
    // empty 12 pixels when there is no error.
    m_errorGap = gap(12, this);
    layout->addWidget(m_errorGap);
    // A red that reads at 4.5:1 on the window's background, as the settings' error lines.
    m_error = textLabel(QString(), 12, QFont::Normal, BXColor::errorRed().light(), this);
    m_error->setObjectName(QStringLiteral("errorLabel"));
    layout->addWidget(m_error);
    layout->addStretch(1);

    // A click that arrives after the view or its view model is gone does nothing. The window
    // function is asked at click time and may give null, which the view model ignores.
    const QPointer<LoginView> self(this);
    connect(m_google, &QAbstractButton::clicked, this, [self] {
        if (self && self->m_viewModel) {
            self->m_viewModel->signInWithGoogle(self->m_window ? self->m_window() : nullptr);
        }
    });
    connect(m_apple, &QAbstractButton::clicked, this, [self] {
        if (self && self->m_viewModel) {
            self->m_viewModel->signInWithApple(self->m_window ? self->m_window() : nullptr);
        }
    });
    connect(m_wait, &SignInWaitRow::cancelRequested, this, [self] {
        if (self && self->m_viewModel) {
            self->m_viewModel->cancel();
        }
    });
    connect(&viewModel, &LoginViewModel::isGoogleLoadingChanged, this, &LoginView::refresh);
    connect(&viewModel, &LoginViewModel::isAppleLoadingChanged, this, &LoginView::refresh);
    connect(&viewModel, &LoginViewModel::errorMessageChanged, this, &LoginView::refresh);
    connect(&viewModel, &LoginViewModel::pageAddressChanged, this, &LoginView::refresh);
    refresh();
}

// Both accessors delegate to the wait row, which is created in the constructor and lives as long
// as the view.
QPushButton *LoginView::cancelButton() const { return m_wait->cancelButton(); }

QPushButton *LoginView::copyAddressButton() const { return m_wait->copyButton(); }

void LoginView::refresh()
{
    // m_viewModel is a QPointer, so a view model destroyed before the view leaves every widget as
    // it was last set.
    if (!m_viewModel) {
        return;
    }
    const bool google = m_viewModel->isGoogleLoading();
    const bool apple = m_viewModel->isAppleLoading();
    m_google->setLoading(google);
    m_apple->setLoading(apple);
    // Both buttons are disabled while either flow runs, so a second flow cannot start. For
    // example, while Google is loading, both buttons are disabled but only Google's spins.
    m_google->setEnabled(!google && !apple);
    m_apple->setEnabled(!google && !apple);
    // The wait row shows while either flow runs, together with the page address, which is empty
    // when no provider step waits.
    m_wait->setState(google || apple, m_viewModel->pageAddress());
    const auto error = m_viewModel->errorMessage();
    // A missing error gives empty text and hides both the label and its gap.
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    m_errorGap->setVisible(error.has_value());
}

} // namespace brevilox

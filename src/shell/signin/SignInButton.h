#pragma once

#include "design/BXSpinner.h"
#include <QAbstractButton>


namespace brevilox {

// One of the sign-in window's two provider buttons, 40 pixels high and as wide as offered: a
// leading image and a title on a rounded rectangle. The Google look is the light fill with a thin
// border, the Apple look solid black with white content. While loading, a small spinner takes
// the image's place; the title stays.
class SignInButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { Google, Apple };

    static constexpr int kHeight = 40;
    static constexpr qreal kCornerRadius = 8.0;

    SignInButton(Look look, const QString &title, QWidget *parent = nullptr);
    ~SignInButton() override;

    Look look() const { return m_look; }
    bool isLoading() const { return m_isLoading; }
    void setLoading(bool loading);
    bool isSpinning() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateSpinner();
    QSizeF leadingSize() const;
    qreal spacing() const;

    Look m_look;
    bool m_isLoading = false;
    BXSpinner *m_spinner = new BXSpinner(this); // owned as a child
};

} // namespace brevilox

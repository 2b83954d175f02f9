#pragma once

#include "design/BXKeyboardButton.h"

class QVariantAnimation;

namespace brevilox {

// The main part of the command bar's split button: the selected command's title on the secondary
// fill, rounded on its leading side only. While loading, the title keeps its place but is not drawn
// and a small spinner turns over it. The whole button is drawn at `opacity`.
class CommandRunButton final : public BXKeyboardButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    static constexpr qreal kLeadingPadding = 12.0;
    static constexpr qreal kTrailingPadding = 8.0;
    static constexpr qreal kCornerRadius = 8.0;
    static constexpr qreal kSpinnerSize = 16.0;

    explicit CommandRunButton(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool isLoading() const { return m_isLoading; }
    void setLoading(bool loading);
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    // The spinner's turn (0..1) and whether it turns.
    qreal spinnerPhase() const { return m_phase; }
    bool isSpinning() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QFont titleFont() const;
    void updateSpinner();

    QString m_title;
    bool m_isLoading = false;
    qreal m_opacity = 1.0;
    qreal m_phase = 0.0;
    QVariantAnimation *m_spinner;
};

} // namespace brevilox

#pragma once

#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace brevilox {

// The panel's transient message: white text on a capsule of the toast colour, floating 16 px
// above the bottom edge of its host, centred. It fades in when given a text and out when the text
// is taken away; it draws only — the view model decides when.
class PanelToastView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 200;
    static constexpr qreal kHorizontalPadding = 14.0;
    static constexpr qreal kVerticalPadding = 8.0;
    static constexpr qreal kBottomGap = 16.0;

    explicit PanelToastView(QWidget *host);

    // Present while there is a message (the last one stays drawn while it fades out).
    void setMessage(const std::optional<QString> &message);
    bool isPresented() const { return m_presented; }
    QString text() const { return m_text; }
    qreal presence() const { return m_presence; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFont textFont() const;
    QRectF textBounds(qreal maxWidth) const;
    void place();

    QWidget *m_host;
    QString m_text;
    bool m_presented = false;
    qreal m_presence = 0.0;
    QVariantAnimation *m_fade;
};

} // namespace brevilox

/*
 * Draws a looping picture of the highlight gesture: a message is selected left to right, the
 * floating icon pops onto the field's corner, holds, and then both shrink away. loopState maps a
 * time in seconds to a selection fraction and an icon scale. paintEvent draws the frame for
 * frameTime. updateTimer keeps a repeating scheduler timer only while the widget is visible and
 * animating.
 */
#include "setup/SetupHighlightDemo.h"

#include "capture/FloatingIconState.h"
#include "capture/FloatingIconView.h"
#include "core/i18n/Localization.h"
#include "design/BXColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace brevilox {

SetupHighlightDemo::LoopState SetupHighlightDemo::loopState(double t)
{
    const double local = std::fmod(t, kLoop); // keeps the sign: a negative time is the first phase
    const auto fraction = [local](double start, double end) { return (local - start) / (end - start); };
    // Written as !(>=) so that a NaN time also falls into the first phase; before 0.6 s nothing is
    // selected and no icon shows.
    if (!(local >= 0.6)) {
        return {0, 0};
    }
    if (local < 1.8) {
        const double x = fraction(0.6, 1.8);
        // The selection eases in and out quadratically: x = 0.25 (0.9 s) gives 0.125, and x = 0.75
        // (1.5 s) gives 0.875.
        const double eased = x < 0.5 ? 2 * x * x : 1 - (2 - 2 * x) * (2 - 2 * x) / 2;
        return {eased, 0};
    }
    if (local < 2.2) {
        const double x = fraction(1.8, 2.2);
        // The icon overshoots: its scale climbs to 1.12 at x = 0.6 (2.04 s), then settles back to
        // 1 at 2.2 s.
        return {1, x < 0.6 ? 1.12 * x / 0.6 : 1.12 - 0.12 * (x - 0.6) / 0.4};
    }
    if (local < 3.8) {
        return {1, 1};
    }
    // From 3.8 s the selection and the icon shrink together linearly; at 4.0 s both are 0.5.
    const double x = fraction(3.8, 4.2);
    return {1 - x, 1 - x};
}

SetupHighlightDemo::SetupHighlightDemo(Scheduler &scheduler, std::optional<double> frozenAt,
                                       std::function<bool()> reducesMotion, QWidget *parent)
    : QWidget(parent), m_scheduler(scheduler), m_frozenAt(frozenAt), m_reducesMotion(std::move(reducesMotion))
{
    setAccessibleName(QString()); // a picture: nothing for assistive technologies to read
    setFixedSize(sizeHint());
}

SetupHighlightDemo::~SetupHighlightDemo()
{
    // Stops the repeating timer; the QPointer in its callback already keeps a late tick from
    // touching this widget.
    if (m_timer != 0) {
        m_scheduler.cancel(m_timer);
    }
}

double SetupHighlightDemo::frameTime() const
{
    // A frozen time wins over reduced motion, so a fixed frame always shows the same picture.
    if (m_frozenAt) {
        return *m_frozenAt;
    }
    if (m_reducesMotion && m_reducesMotion()) {
        return kStillFrame;
    }
    return std::chrono::duration<double>(m_scheduler.now()).count();
}

void SetupHighlightDemo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void SetupHighlightDemo::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

void SetupHighlightDemo::updateTimer()
{
    // Reduced motion is read again at every frame and every showing, so turning it off starts the
    // loop at the next showing and turning it on stops it at the next frame.
    const bool animate = isVisible() && !m_frozenAt && !(m_reducesMotion && m_reducesMotion());
    if (animate == (m_timer != 0)) {
        return;
    }
    if (!animate) {
        m_scheduler.cancel(m_timer);
        m_timer = 0;
        return;
    }
    const QPointer<SetupHighlightDemo> self(this);
    // Each tick repaints and then reruns this check, which cancels the timer once reduced motion
    // is on or the widget is hidden.
    m_timer = m_scheduler.repeating(kFrameInterval, [self] {
        if (self) {
            self->update();
            self->updateTimer();
        }
    });
}

void SetupHighlightDemo::paintEvent(QPaintEvent *)
{
    const LoopState state = loopState(frameTime());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = false; // the set-up window is always light
    const QRectF field(16, 16, 320, 44);

    QPainterPath outline;
    outline.addRoundedRect(field, 8, 8);
    painter.fillPath(outline, Qt::white);
    painter.setPen(QPen(BXColor::accentYellow().resolved(dark), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(outline);

    QFont font = this->font();
    font.setPixelSize(14);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const qreal caretWidth = 1.5;
    // The text width leaves room for the 14-pixel insets on both sides, a one-pixel gap and the
    // caret: 320 - 28 - 1 - 1.5 = 289.5.
    const qreal available = field.width() - 28 - 1 - caretWidth;
    const QString message = metrics.elidedText(localized(QStringLiteral("tutorial.prefill.message")),
                                               Qt::ElideRight, available);
    const qreal textWidth = metrics.horizontalAdvance(message);
    const QRectF textRect(field.left() + 14, field.center().y() - metrics.height() / 2, textWidth, metrics.height());
    painter.setPen(BXColor::textPrimary().resolved(dark));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, message);
    if (state.selection > 0) {
        const QRectF selected(textRect.left(), textRect.top(), textWidth * state.selection, textRect.height());
        painter.save();
        // Clipping to the selected width repaints only that part of the text in white on blue, so
        // the selection can end in the middle of a glyph.
        painter.setClipRect(selected);
        painter.fillRect(textRect, BXColor::linkBlue().resolved(dark));
        painter.setPen(BXColor::white().resolved(dark));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, message);
        painter.restore();
    }
    painter.fillRect(QRectF(textRect.right() + 1, field.center().y() - 8.5, caretWidth, 17),
                     BXColor::textPrimary().resolved(dark));

    if (state.iconScale > 0) {
        // The icon's centre sits on the field's top-left corner, scaled about that centre.
        // The icon never reacts to the pointer here, so one drawing of it serves every frame.
        static const QImage image = [] {
            FloatingIconState iconState;
            FloatingIconView icon(iconState);
            icon.resize(int(FloatingIconView::kSide), int(FloatingIconView::kSide));
            // The icon is drawn at twice its side with a device pixel ratio of 2, so it stays
            // sharp when painted in logical pixels.
            QImage drawing(icon.size() * 2, QImage::Format_ARGB32_Premultiplied);
            drawing.setDevicePixelRatio(2);
            drawing.fill(Qt::transparent);
            icon.render(&drawing, QPoint(), QRegion(), QWidget::DrawChildren);
            return drawing;
        }();
        painter.save();
        painter.translate(field.topLeft());
        painter.scale(state.iconScale, state.iconScale);
        const qreal half = FloatingIconView::kSide / 2;
        QColor shadow = BXColor::textPrimary().resolved(dark);
        shadow.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        // A faint shadow disc, 1.5 pixels wider in radius than the icon's disc and one pixel
        // lower.
        painter.drawEllipse(QPointF(0, 1), FloatingIconView::kDiscDiameter / 2 + 1.5, FloatingIconView::kDiscDiameter / 2 + 1.5);
        painter.drawImage(QPointF(-half, -half), image);
        painter.restore();
    }
}

} // namespace brevilox

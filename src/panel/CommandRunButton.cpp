/*
 * Draws the command bar's run button and drives its loading spinner. Each setter stores only a
 * changed value and then repaints; setTitle also renames the button for accessibility and asks for
 * new geometry, since the width follows the title. The spinner is a looping 0..1 animation whose
 * value becomes m_phase, read by paintEvent. It runs only while loading and visible, so
 * setLoading, showEvent and hideEvent all go through updateSpinner.
 */
#include "panel/CommandRunButton.h"

#include "design/BXKeyboardFocus.h"

#include "panel/PanelStyle.h"

#include "design/BXEmojiText.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace brevilox {

CommandRunButton::CommandRunButton(QWidget *parent) : BXKeyboardButton(parent), m_spinner(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::TabFocus); // by Tab, never by a click (BXKeyboardFocus)
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // One turn from 0 to 1 per second, repeated without end (loop count -1) until stopped.
    m_spinner->setStartValue(0.0);
    m_spinner->setEndValue(1.0);
    m_spinner->setDuration(1000);
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
}

void CommandRunButton::setTitle(const QString &title)
{
    if (m_title == title) {
        return;
    }
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

void CommandRunButton::setLoading(bool loading)
{
    if (m_isLoading == loading) {
        return;
    }
    m_isLoading = loading;
    updateSpinner();
    update();
}

void CommandRunButton::setOpacity(qreal opacity)
{
    // A nearly equal opacity is not stored and causes no repaint.
    if (qFuzzyCompare(m_opacity, opacity)) {
        return;
    }
    m_opacity = opacity;
    update();
}

bool CommandRunButton::isSpinning() const
{
    return m_spinner->state() == QAbstractAnimation::Running;
}

void CommandRunButton::updateSpinner()
{
    // A hidden button stops its animation; showEvent starts it again if it is still loading.
    if (m_isLoading && isVisible()) {
        if (m_spinner->state() != QAbstractAnimation::Running) {
            m_spinner->start();
        }
    } else {
        m_spinner->stop();
    }
}

void CommandRunButton::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    updateSpinner();
}

void CommandRunButton::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    updateSpinner();
}

QFont CommandRunButton::titleFont() const
{
    return panelFont(14, QFont::Medium);
}

QSize CommandRunButton::sizeHint() const
{
    // The width follows the title: an advance of 50.3 gives ceil(12 + 50.3 + 8) = 71; the height
    // is always kHeight, 32.
    const qreal text = BXEmojiText::advance(m_title, titleFont());
    return QSize(int(std::ceil(kLeadingPadding + text + kTrailingPadding)), kHeight);
}

QSize CommandRunButton::minimumSizeHint() const
{
    // The minimum equals the hint, so a layout cannot squeeze the button below its title's width.
    return sizeHint();
}

void CommandRunButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pressed button is drawn at 80% of its opacity: 0.5 becomes 0.4 while held down.
    painter.setOpacity(m_opacity * (isDown() ? 0.8 : 1.0));
    const QRectF bounds(rect());
    const QPainterPath shape = roundedRectPath(bounds, kCornerRadius, 0, 0, kCornerRadius);
    painter.fillPath(shape, panelColor(BXColor::fillSecondary()));
    if (hasFocus()) {
        BXKeyboardFocus::drawRing(painter, shape);
    }

    const QColor white = panelColor(BXColor::white());
    if (!m_isLoading) {
        painter.setPen(white);
        const QRectF textRect = bounds.adjusted(kLeadingPadding, 0, -kTrailingPadding, 0);
        // The extra half pixel keeps a title that only just fits, as sizeHint measured it, from
        // being elided by rounding.
        const QString shown = BXEmojiText::elided(m_title, titleFont(), textRect.width() + 0.5);
        BXEmojiText::drawLine(painter, textRect, shown, titleFont());
        return;
    }
    // A small circular indicator: twelve spokes, the one at the phase brightest.
    const QPointF centre = QRectF(bounds.adjusted(kLeadingPadding, 0, -kTrailingPadding, 0)).center();
    constexpr int spokes = 12;
    // The brightest spoke: phase 0.55 gives int(6.6) = 6; the modulo maps a phase of 1.0 back to
    // spoke 0.
    const int lead = int(m_phase * spokes) % spokes;
    for (int i = 0; i < spokes; ++i) {
        // How far a spoke trails the lead: with lead 6, spoke 5 has age 1 and spoke 7 has age (6 -
        // 7 + 12) % 12 = 11.
        const int age = (lead - i + spokes) % spokes;
        QColor colour = white;
        // Alpha falls from 1.0 at age 0 to 0.25 at age 11.
        colour.setAlphaF(float(1.0 - 0.75 * age / (spokes - 1)));
        painter.save();
        painter.translate(centre);
        painter.rotate(360.0 * i / spokes);
        painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Before rotation each spoke runs up from y = -7 (one pixel inside the 8 px radius) to y =
        // -4.
        painter.drawLine(QPointF(0, -kSpinnerSize / 2 + 1), QPointF(0, -kSpinnerSize / 4));
        painter.restore();
    }
}

} // namespace brevilox

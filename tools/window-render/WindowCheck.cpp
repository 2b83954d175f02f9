/*
 * Checks a shown window for problems a reader would meet by rendering it to an image and setting
 * its pixels against the widgets' geometry. `inspect` first takes the focus away and renders a
 * plain image. It then walks every visible widget of the window that is neither scrolled away nor
 * covered. For each one it reports text that does not fit or is clipped by what holds it, and
 * measures the contrast of the text's box in that plain image. For each control Tab reaches and
 * that is fully shown, it renders again with the focus on it and compares the two images to find
 * the focus ring. `settle` runs between every focus change and render, and the focus held at the
 * start is handed back at the end.
 */
#include "WindowCheck.h"

#include "design/BXButton.h"
#include "support/Contrast.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace brevilox::render {

namespace {

namespace cr = test::contrast;

QString describe(const QWidget *widget)
{
    // The accessible name comes first; a button's or label's own text is used only when that name
    // is empty. A result looks like `QPushButton#ok "Save"`, or just the class name when the
    // widget has no objectName and no text.
    QString text = widget->accessibleName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && text.isEmpty()) {
        text = button->text();
    } else if (const auto *label = qobject_cast<const QLabel *>(widget); label && text.isEmpty()) {
        text = label->text();
    }
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) {
        name += QLatin1Char('#') + widget->objectName();
    }
    return text.isEmpty() ? name : name + QStringLiteral(" \"") + text.left(40) + QLatin1Char('"');
}

QImage renderOf(QWidget &window, double scale)
{
    // The image is in device pixels: a 300x200 window at scale 2 gives 600x400. The device pixel
    // ratio lets `render` keep drawing in logical coordinates.
    QImage image((QSizeF(window.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // Filled with the window colour first, so areas the widgets leave transparent come out as that
    // colour in the opaque result.
    image.fill(window.palette().color(QPalette::Window));
    window.render(&image);
    // Opaque RGB32, so pixels of two renders can be compared as plain QRgb values.
    return image.convertToFormat(QImage::Format_RGB32);
}

// The part of `widget` inside every widget that holds it, in window coordinates; `scrolled` tells
// whether a scroll area holds it (content there may be scrolled into view).
QRect shownRect(const QWidget &window, const QWidget &widget, bool *scrolled)
{
    QRect rect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    // Each holder up to, but not including, the window shrinks the rectangle. A holder that is the
    // viewport of a QAbstractScrollArea marks the widget as scrolled.
    for (const QWidget *holder = widget.parentWidget(); holder && holder != &window; holder = holder->parentWidget()) {
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(holder->parentWidget());
            area && area->viewport() == holder && scrolled) {
            *scrolled = true;
        }
        rect &= QRect(holder->mapTo(&window, QPoint(0, 0)), holder->size());
    }
    return rect & window.rect();
}

// Nothing else (a sheet, a toast) lies over the middle of `widget`.
bool uncovered(QWidget &window, const QWidget &widget)
{
    // childAt gives the deepest child under the centre point. The widget counts as uncovered when
    // that child is the widget itself, inside it, or one of its holders. A null hit, where the
    // centre lies on the window itself, counts as covered.
    const QWidget *hit = window.childAt(widget.mapTo(&window, widget.rect().center()));
    return hit && (hit == &widget || widget.isAncestorOf(hit) || hit->isAncestorOf(&widget));
}

QRect scaled(const QRect &rect, double scale)
{
    // toAlignedRect rounds outward, so partly covered pixels are kept: (1,1) sized 3x3 at 1.5
    // becomes (1.5,1.5)-(6,6) and then (1,1) sized 5x5.
    return QRectF(QPointF(rect.topLeft()) * scale, QSizeF(rect.size()) * scale).toAlignedRect();
}

// Words to read: a letter or a digit (an emoji or a symbol alone is a picture).
bool hasWords(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The text's box inside `widget`, in its own coordinates; empty for a widget that shows no text of
// its own to read.
QRect textBox(const QWidget &widget)
{
    // A fully transparent text colour means the widget keeps its space but draws no readable text.
    if (widget.palette().color(widget.foregroundRole()).alpha() == 0) {
        return {}; // kept in place, not shown
    }
    if (const auto *label = qobject_cast<const QLabel *>(&widget)) {
        // A label that shows a pixmap, or text with no letter or digit, has nothing to measure.
        return !hasWords(label->text()) || !label->pixmap().isNull() ? QRect() : label->contentsRect();
    }
    if (const auto *button = qobject_cast<const BXButton *>(&widget)) {
        return button->isDisabled() || button->content().text.isEmpty() ? QRect() : button->titleRect().toAlignedRect();
    }
    if (const auto *check = qobject_cast<const QCheckBox *>(&widget)) {
        // The checkbox's text box is asked of the style, so it excludes the indicator square.
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        return check->text().isEmpty() ? QRect()
                                       : check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget)) {
        // Other buttons measure their whole rect when they have text or an accessible name.
        return button->text().isEmpty() && button->accessibleName().isEmpty() ? QRect() : button->rect();
    }
    if (const auto *field = qobject_cast<const QLineEdit *>(&widget)) {
        return field->text().isEmpty() ? QRect() : field->rect(); // an empty field shows only its prompt
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(&widget)) {
        return combo->currentText().isEmpty() ? QRect() : combo->rect();
    }
    return {};
}

// Why the text of `widget` does not fit, or nothing.
QString cut(const QWidget &widget)
{
    // One pixel of slack on each side: needing 101 px in 100 passes, needing 102 fails.
    const auto tooSmall = [](const QSize &need, const QSize &has) {
        return need.width() > has.width() + 1 || need.height() > has.height() + 1;
    };
    if (const auto *label = qobject_cast<const QLabel *>(&widget)) {
        if (label->text().isEmpty() || !label->pixmap().isNull()) {
            return {};
        }
        if (label->wordWrap()) {
            // A wrapping label is measured by the height its text needs at its current width, not
            // by its size hint.
            const int need = label->heightForWidth(label->width());
            return need > label->height() + 1 ? QStringLiteral("wraps to %1 px in %2 px").arg(need).arg(label->height())
                                              : QString();
        }
        const QSize need = label->sizeHint();
        return tooSmall(need, label->size())
                   ? QStringLiteral("needs %1x%2 px, has %3x%4")
                         .arg(need.width()).arg(need.height()).arg(label->width()).arg(label->height())
                   : QString();
    }
    if (const auto *tabs = qobject_cast<const QTabBar *>(&widget)) {
        // Qt squeezes the tabs (eliding their titles) when their natural widths do not fit.
        return tabs->sizeHint().width() > tabs->width() + 1
                   ? QStringLiteral("tabs need %1 px, have %2").arg(tabs->sizeHint().width()).arg(tabs->width())
                   : QString();
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(&widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.currentText = combo->currentText();
        option.frame = true;
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        // Only width is checked for a combo: the current text's advance against the style's edit
        // field.
        const int need = combo->fontMetrics().horizontalAdvance(combo->currentText());
        return need > field.width() + 1 ? QStringLiteral("text needs %1 px, field has %2").arg(need).arg(field.width())
                                        : QString();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget)) {
        if (button->text().isEmpty() && button->accessibleName().isEmpty()) {
            return {};
        }
        const QSize need = button->sizeHint();
        return tooSmall(need, button->size())
                   ? QStringLiteral("needs %1x%2 px, has %3x%4")
                         .arg(need.width()).arg(need.height()).arg(button->width()).arg(button->height())
                   : QString();
    }
    return {};
}

bool takesTab(const QWidget &widget)
{
    // A widget with a focus proxy is skipped, as is a disabled one.
    return (widget.focusPolicy() & Qt::TabFocus) && widget.isEnabled() && !widget.focusProxy();
}

void settle()
{
    // Three passes let events posted while handling earlier ones, such as layout and repaint
    // requests, be handled too.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

} // namespace

QStringList WindowCheck::inspect(QWidget &window, const QString &name, double scale)
{
    QStringList problems;
    const auto report = [&](const QWidget &widget, const QString &what) {
        problems << QStringLiteral("%1: %2: %3").arg(name, describe(&widget), what);
    };
    // The window is activated first, since a widget in an inactive window may not take the focus
    // later.
    window.activateWindow();
    // As after a Tab press: styles draw the keyboard focus only once the keyboard moved it.
    window.setAttribute(Qt::WA_KeyboardFocusChange);
    settle();
    // The current focus is taken away so the plain image shows no focus ring to compare against.
    QWidget *focusBefore = QApplication::focusWidget();
    if (focusBefore) {
        focusBefore->clearFocus();
        settle();
    }
    const QImage plain = renderOf(window, scale);

    QList<QWidget *> shown;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        // Children inside another top-level window, such as a dialog parented here, are left to
        // that window.
        if (widget->isVisible() && widget->window() == &window) {
            shown << widget;
        }
    }

    for (QWidget *widget : std::as_const(shown)) {
        bool scrolled = false;
        const QRect inWindow(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        const QRect visible = shownRect(window, *widget, &scrolled);
        if (visible.isEmpty() || !uncovered(window, *widget)) {
            continue; // scrolled away, or under a sheet: nobody reads it now
        }
        // A text that does not fit is reported once. The clipping check applies only when nothing
        // was cut, nothing scrolls, and the widget has text to read.
        if (const QString why = cut(*widget); !why.isEmpty()) {
            report(*widget, QStringLiteral("text cut (%1)").arg(why));
        } else if (!scrolled && visible != inWindow && !textBox(*widget).isEmpty()) {
            report(*widget, QStringLiteral("clipped to %1x%2 of %3x%4 by what holds it")
                                .arg(visible.width()).arg(visible.height()).arg(inWindow.width()).arg(inWindow.height()));
        }

        // Text that must be read: not a disabled control's.
        const QRect box = textBox(*widget);
        if (!box.isEmpty() && widget->isEnabled()) {
            // The text box is taken into window coordinates, clipped to what is shown, scaled to
            // device pixels, and kept inside the image.
            const QRect area = scaled(QRect(widget->mapTo(&window, box.topLeft()), box.size()) & visible, scale)
                               & plain.rect();
            QList<QRgb> pixels;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                // The scanline can be read as QRgb because RGB32 stores one 32-bit value per
                // pixel.
                const auto *line = reinterpret_cast<const QRgb *>(plain.constScanLine(y));
                for (int x = area.left(); x <= area.right(); ++x) {
                    pixels << line[x];
                }
            }
            if (!pixels.isEmpty()) {
                const QColor background = QColor::fromRgb(cr::commonest(pixels));
                // Starting at 1.0 means a box of one flat colour keeps the text equal to the
                // background and reports 1.00:1.
                double best = 1.0;
                QColor text = background;
                for (const QRgb pixel : std::as_const(pixels)) {
                    const double ratio = cr::ratio(QColor::fromRgb(pixel), background);
                    if (ratio > best) {
                        best = ratio;
                        text = QColor::fromRgb(pixel);
                    }
                }
                if (best < cr::kTextContrast) {
                    report(*widget, QStringLiteral("text %1 on %2 is %3:1")
                                        .arg(text.name(), background.name(), QString::number(best, 'f', 2)));
                }
            }
        }

        // The focus ring of a control Tab reaches.
        if (!takesTab(*widget) || visible != inWindow) {
            continue;
        }
        widget->setFocus(Qt::TabFocusReason);
        settle();
        // setFocus does nothing while the window is not active, so a missing focus here is not
        // reported.
        if (!widget->hasFocus()) {
            continue; // the window is not active here: nothing to measure
        }
        const QImage focused = renderOf(window, scale);
        widget->clearFocus();
        settle();
        // Four logical pixels around the control leave room for a ring drawn outside it, clipped
        // to the image.
        const QRect around = scaled(inWindow.adjusted(-4, -4, 4, 4), scale) & plain.rect();
        QList<QRgb> changed;
        QList<QPoint> where;
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                // Every pixel that differs between the two renders is kept, with its position at
                // the same index in `where`.
                if (focused.pixel(x, y) != plain.pixel(x, y)) {
                    changed << focused.pixel(x, y);
                    where << QPoint(x, y);
                }
            }
        }
        if (changed.isEmpty()) {
            report(*widget, QStringLiteral("shows no focus"));
            continue;
        }
        // What the ring is seen against: the unchanged pixels next to it, on either side.
        const QRgb ring = cr::commonest(changed);
        // The ring is taken to be the commonest changed colour; anti-aliased edge pixels of other
        // colours are skipped below.
        QList<QRgb> next;
        // Search depth in device pixels: 4 at scale 2, 3 at scale 1.5.
        const int reach = int(std::ceil(2 * scale));
        for (qsizetype i = 0; i < changed.size(); ++i) {
            if (changed.at(i) != ring) {
                continue;
            }
            // From each ring pixel, each direction stops at the image edge or at another ring
            // pixel. It records the first pixel the focus left unchanged, and steps over changed
            // pixels of other colours.
            for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                for (int distance = 1; distance <= reach; ++distance) {
                    const QPoint at = where.at(i) + step * distance;
                    if (!plain.rect().contains(at) || focused.pixel(at) == ring) {
                        break;
                    }
                    if (focused.pixel(at) == plain.pixel(at)) {
                        next << plain.pixel(at);
                        break;
                    }
                }
            }
        }
        if (next.isEmpty()) {
            continue; // the whole surface changed: a filled highlight, nothing to set it against
        }
        // What the ring sits on is the commonest of those neighbouring unchanged pixels.
        const QColor beneath = QColor::fromRgb(cr::commonest(next));
        const double ratio = cr::ratio(QColor::fromRgb(ring), beneath);
        if (ratio < cr::kRingContrast) {
            report(*widget, QStringLiteral("focus ring %1 on %2 is %3:1")
                                .arg(QColor::fromRgb(ring).name(), beneath.name(), QString::number(ratio, 'f', 2)));
        }
    }
    // The focus held before the check is handed back, and the window keeps the
    // WA_KeyboardFocusChange attribute.
    if (focusBefore) {
        focusBefore->setFocus(Qt::OtherFocusReason);
        settle();
    }
    return problems;
}

} // namespace brevilox::render

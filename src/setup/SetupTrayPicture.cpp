/*
 * Paints a fixed 320 × 34 rounded strip at the widget's top left, then places its contents from
 * the right edge leftward. The four grey status icons come first, then the highlighted app icon,
 * then the pointer image laid over that icon. The extra 24 px in `sizeHint` leaves room for the
 * pointer, which hangs below and to the right of the item.
 */
#include "setup/SetupTrayPicture.h"

#include "design/BXColor.h"
#include "design/BXImageLibrary.h"
#include "setup/SetupParts.h"

#include <QPainter>
#include <QPainterPath>

namespace brevilox {

SetupTrayPicture::SetupTrayPicture(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
}

void SetupTrayPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF strip(0, 0, 320, 34);
    QPainterPath outline;
    // Insetting by half a pixel puts the 1 px outline on pixel centres, so it draws sharp and
    // stays inside the strip.
    outline.addRoundedRect(strip.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(outline, BXColor::background().resolved(false));
    painter.setPen(QPen(BXColor::fillTertiary().resolved(false), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(outline);

    // From the right edge: the four status icons, 16 apart, then our highlighted icon.
    const QColor grey = BXColor::grey().resolved(false);
    // `right` is the left edge of whatever was placed last, less a 16 px gap. Starting from 304,
    // the 13 px icons end at 291, 262, 233 and 204, which leaves `right` at 188.
    qreal right = strip.right() - 16;
    const char *statusIcons[] = {"switch.2", "magnifyingglass", "wifi", "battery.100"};
    for (const char *name : statusIcons) {
        const QRectF box(right - 13, strip.center().y() - 6.5, 13, 13);
        painter.drawImage(box, setupParts::symbol(QString::fromLatin1(name), 13, grey));
        right = box.left() - 16;
    }
    // With `right` at 188, the item spans x 156 to 188 and y 6 to 28, centred on the strip's
    // middle.
    const QRectF item(right - 32, strip.center().y() - 11, 32, 22);
    QPainterPath highlight;
    highlight.addRoundedRect(item, 5, 5);
    painter.fillPath(highlight, BXColor::fillTertiary().resolved(false));
    const QImage icon = BXImageLibrary::renderTemplate(QStringLiteral("MenuBarIcon"), QSizeF(18, 18),
                                                       BXColor::textPrimary().resolved(false), 2.0);
    painter.drawImage(QRectF(item.center() - QPointF(9, 9), QSizeF(18, 18)), icon);
    // The pointer rests on the item's lower right corner (our drawing carries its white outline).
    const QImage pointer = BXImageLibrary::render(QStringLiteral("sym_cursorarrow"), QSizeF(22, 22), 2.0);
    // From the item's corner (188, 28), the 22 px pointer lands at (176, 26) and reaches (198,
    // 48). That fits within the 344 × 58 widget.
    painter.drawImage(QRectF(item.right() - 22 + 10, item.bottom() - 22 + 20, 22, 22), pointer);
}

} // namespace brevilox

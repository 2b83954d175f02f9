#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSizeF>
#include <QString>

namespace brevilox {

// The application's images: SVGs of our own drawing compiled in as ":/images/<name>.svg"
// ("ic_xmark", "ic_checkmark", "app-icon"...), and the system symbols the windows name, mapped to
// freedesktop theme icons with one of our SVGs as fallback where we have one.
class BXImageLibrary {
public:
    static QString resourcePath(const QString &name);
    static bool contains(const QString &name);

    // The image as drawn (null for an unknown name). Renderings are kept, so drawing the same image
    // at the same size again costs a copy.
    static QIcon icon(const QString &name);
    static QImage render(const QString &name, const QSizeF &size, qreal devicePixelRatio = 1.0);

    // The tray icon: "MenuBarIcon" rendered at the tray's usual sizes
    // (":/images/tray/MenuBarIcon-<pixels>.pgm", its coverage, written by tools/icon-render). Drawn
    // from the SVG, the one icon shown at start would map the SVG renderer for the life of the process.
    static QIcon trayIcon();
    static constexpr int kTrayIconSizes[] = {16, 22, 24, 32, 48, 64};

    // A template image: the drawing's shape filled with one colour (its alpha kept, so a
    // translucent colour stays translucent). Null for an unknown name or a null icon.
    static QImage renderTemplate(const QString &name, const QSizeF &size, const QColor &color,
                                 qreal devicePixelRatio = 1.0);
    static QImage renderTemplate(const QIcon &icon, const QSizeF &size, const QColor &color,
                                 qreal devicePixelRatio = 1.0);

    // The freedesktop icon name standing for a system symbol ("exclamationmark.triangle" ->
    // "dialog-warning-symbolic"); empty when none is known.
    static QString themeIconName(const QString &systemName);
    // The theme's icon for the symbol, else our own drawing of it; null when neither exists.
    static QIcon symbol(const QString &systemName);
};

} // namespace brevilox

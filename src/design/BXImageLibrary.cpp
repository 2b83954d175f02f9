#include "design/BXImageLibrary.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <optional>

namespace brevilox {

namespace {

struct SymbolMapping {
    const char *systemName;
    const char *themeName;
    const char *fallbackImage; // one of ours, or nullptr
};

// Only the symbols the windows name; a symbol missing here has no icon.
constexpr SymbolMapping kSymbols[] = {
    {"checkmark", "object-select-symbolic", "ic_checkmark"},
    {"xmark", "window-close-symbolic", "ic_xmark"},
    {"chevron.down", "pan-down-symbolic", "ic_chevron.down"},
    {"chevron.left", "go-previous-symbolic", "ic_chevron.left"},
    {"exclamationmark.triangle", "dialog-warning-symbolic", "sym_exclamationmark.triangle"},
    {"plus", "list-add-symbolic", "sym_plus"},
    {"info.circle", "help-about-symbolic", "sym_info.circle"},
    {"arrow.up.right.square", "external-link-symbolic", "sym_arrow.up.right.square"},
    {"gearshape", "preferences-system-symbolic", "sym_gearshape"},
    {"paintpalette", "applications-graphics-symbolic", "sym_paintpalette"},
    {"person.crop.circle", "avatar-default-symbolic", "sym_person.crop.circle"},
    {"globe", "web-browser-symbolic", nullptr},
    {"accessibility", "preferences-desktop-accessibility-symbolic", nullptr},
    {"cursorarrow", "input-mouse-symbolic", nullptr},
    {"battery.100", "battery-full-symbolic", nullptr},
    {"slider.horizontal.3", "preferences-other-symbolic", nullptr},
};

const SymbolMapping *findSymbol(const QString &systemName)
{
    for (const auto &mapping : kSymbols) {
        if (systemName == QLatin1String(mapping.systemName)) {
            return &mapping;
        }
    }
    return nullptr;
}

QSize pixelSize(const QSizeF &size, qreal devicePixelRatio)
{
    return {int(std::ceil(size.width() * devicePixelRatio)), int(std::ceil(size.height() * devicePixelRatio))};
}

QImage emptyImage(const QSizeF &size, qreal devicePixelRatio)
{
    QImage image(pixelSize(size, devicePixelRatio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

// Drawings already rendered, by name, size and pixel ratio: the panel paints the same few icons on
// every show, and parsing an SVG costs far more than copying the image. Images are shared
// copy-on-write, so a caller that paints on its copy leaves the cached one alone.
class RenderCache {
public:
    static constexpr qsizetype kMaxEntries = 256; // a bound for sizes that never repeat

    static QString key(const QString &name, const QSizeF &size, qreal devicePixelRatio)
    {
        return name + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x')
               + QString::number(size.height()) + QLatin1Char('@') + QString::number(devicePixelRatio);
    }

    std::optional<QImage> find(const QString &key)
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = m_images.constFind(key);
        return found != m_images.constEnd() ? std::optional<QImage>(*found) : std::nullopt;
    }

    void insert(const QString &key, const QImage &image)
    {
        const QMutexLocker lock(&m_mutex);
        if (m_images.size() >= kMaxEntries) {
            m_images.clear();
        }
        m_images.insert(key, image);
    }

private:
    QMutex m_mutex;
    QHash<QString, QImage> m_images;
};

RenderCache &renderCache()
{
    static RenderCache cache;
    return cache;
}

QImage fillShape(QImage image, const QColor &color)
{
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), color);
    return image;
}

} // namespace

QString BXImageLibrary::resourcePath(const QString &name)
{
    return QStringLiteral(":/images/") + name + QStringLiteral(".svg");
}

bool BXImageLibrary::contains(const QString &name)
{
    return !name.isEmpty() && QFile::exists(resourcePath(name));
}

QIcon BXImageLibrary::icon(const QString &name)
{
    return contains(name) ? QIcon(resourcePath(name)) : QIcon();
}

QImage BXImageLibrary::render(const QString &name, const QSizeF &size, qreal devicePixelRatio)
{
    if (size.isEmpty()) {
        return {};
    }
    const QString key = RenderCache::key(name, size, devicePixelRatio);
    if (std::optional<QImage> cached = renderCache().find(key)) {
        return *cached;
    }
    if (!contains(name)) {
        return {};
    }
    // Through Qt's SVG image plugin, which draws at the size asked for: linking the SVG renderer
    // would map it at start for the life of the process, when most runs draw nothing until the
    // panel or a window opens.
    QImageReader reader(resourcePath(name), "svg");
    reader.setScaledSize(pixelSize(size, devicePixelRatio));
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    renderCache().insert(key, image);
    return image;
}

QIcon BXImageLibrary::trayIcon()
{
    // The drawing is black: each file holds its coverage (alpha) as grey levels. Read as PGM and
    // nothing else: QIcon::addFile, like any reader left to detect the format, asks every image
    // plugin before the built-in readers, which loads them all (the SVG one with them).
    QIcon icon;
    for (const int pixels : kTrayIconSizes) {
        QImageReader reader(QStringLiteral(":/images/tray/MenuBarIcon-%1.pgm").arg(pixels), "pgm");
        reader.setAutoDetectImageFormat(false);
        QImage coverage = reader.read();
        if (coverage.isNull()) {
            continue;
        }
        coverage.convertTo(QImage::Format_Grayscale8);
        QImage image(coverage.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y) {
            const uchar *from = coverage.constScanLine(y);
            auto *to = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                to[x] = qRgba(0, 0, 0, from[x]); // black, so already premultiplied
            }
        }
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QImage BXImageLibrary::renderTemplate(const QString &name, const QSizeF &size, const QColor &color,
                                    qreal devicePixelRatio)
{
    QImage image = render(name, size, devicePixelRatio);
    return image.isNull() ? image : fillShape(std::move(image), color);
}

QImage BXImageLibrary::renderTemplate(const QIcon &icon, const QSizeF &size, const QColor &color,
                                    qreal devicePixelRatio)
{
    if (icon.isNull() || size.isEmpty()) {
        return {};
    }
    QImage image = emptyImage(size, devicePixelRatio);
    {
        QPainter painter(&image);
        icon.paint(&painter, QRect(QPoint(0, 0), size.toSize()));
    }
    return fillShape(std::move(image), color);
}

QString BXImageLibrary::themeIconName(const QString &systemName)
{
    const auto *mapping = findSymbol(systemName);
    return mapping ? QString::fromLatin1(mapping->themeName) : QString();
}

QIcon BXImageLibrary::symbol(const QString &systemName)
{
    const auto *mapping = findSymbol(systemName);
    if (!mapping) {
        return {};
    }
    const QIcon fallback =
        mapping->fallbackImage ? icon(QString::fromLatin1(mapping->fallbackImage)) : QIcon();
    return QIcon::fromTheme(QString::fromLatin1(mapping->themeName), fallback);
}

} // namespace brevilox

/*
 * Shared building blocks for the set-up pages: labels with a fixed pixel size and weight, text
 * colour set through a palette that carries only the text roles, helpers for horizontal centring
 * and fixed gaps, symbol rendering from the image library, and the link policy. isOpenableLink is
 * used twice: markdownToHtml uses it so that a refused link is drawn as plain text, and the login
 * page uses it again when a link is clicked. Every colour is resolved with the same light setting.
 */
#include "setup/SetupParts.h"

#include "core/i18n/Localization.h"
#include "design/BXColor.h"
#include "design/BXImageLibrary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

namespace brevilox::setupParts {

namespace {

QColor token(const BXColor &color)
{
    return color.resolved(false); // the set-up window is always light
}

// Both roles are set so that the colour holds whichever of them the label draws its text with;
// every other role keeps the window's value.
void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette; // only the roles set here; the rest from the window
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

// Starts from the widget's own font, so only the pixel size and the weight change.
QFont sized(const QWidget *widget, int pixelSize, QFont::Weight weight)
{
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

QImage symbol(const QString &name, qreal side, const QColor &color, qreal devicePixelRatio)
{
    // Lookup order: "sym_" plus the name, then "ic_" plus the name, and the first one the library
    // holds is rendered; for example, "checkmark" tries "sym_checkmark" and then "ic_checkmark".
    // If neither is held, the library's own symbol for the name is used.
    for (const QString &own : {QStringLiteral("sym_") + name, QStringLiteral("ic_") + name}) {
        if (BXImageLibrary::contains(own)) {
            return BXImageLibrary::renderTemplate(own, QSizeF(side, side), color, devicePixelRatio);
        }
    }
    return BXImageLibrary::renderTemplate(BXImageLibrary::symbol(name), QSizeF(side, side), color, devicePixelRatio);
}

QLabel *symbolLabel(const QString &name, qreal side, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(QPixmap::fromImage(symbol(name, side, color)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *plainText(const QString &text, int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(sized(label, pixelSize, QFont::Normal));
    label->setAlignment(Qt::AlignCenter);
    setTextColor(label, token(BXColor::textPrimary()));
    return label;
}

QLabel *title(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(sized(label, 24, QFont::DemiBold));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setTextColor(label, token(BXColor::textPrimary()));
    return label;
}

QLabel *subtitle(const QString &text, bool richText, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(richText ? Qt::RichText : Qt::PlainText);
    label->setFont(sized(label, 14, QFont::Normal));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Capped at 420 px, so a long subtitle wraps into a centred block instead of spanning the
    // window.
    label->setMaximumWidth(420);
    setTextColor(label, token(BXColor::textSecondary()));
    if (richText) {
        // The label only reports links through linkActivated and does not open them, so the caller
        // decides what a click does.
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    }
    return label;
}

QWidget *featureRow(const QString &symbolName, const QString &titleText, const QString &line, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *icon = symbolLabel(symbolName, 14, token(BXColor::textPrimary()), row);
    // The icon is fixed in size and top-aligned, so it stays beside the title line when the text
    // below wraps.
    icon->setFixedSize(18, 16);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *titleLabel = new QLabel(titleText, row);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(sized(titleLabel, 13, QFont::DemiBold));
    setTextColor(titleLabel, token(BXColor::textPrimary()));
    auto *lineLabel = new QLabel(line, row);
    lineLabel->setTextFormat(Qt::PlainText);
    lineLabel->setWordWrap(true);
    lineLabel->setFont(sized(lineLabel, 12, QFont::Normal));
    setTextColor(lineLabel, token(BXColor::textSecondary()));
    column->addWidget(titleLabel);
    column->addWidget(lineLabel);
    // A stretch of 1 gives the text column all the width the icon leaves.
    layout->addLayout(column, 1);
    return row;
}

QWidget *numberedRow(int number, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *numberLabel = new QLabel(localizedFormat(QStringLiteral("%lld"), qlonglong(number)), row);
    numberLabel->setFont(sized(numberLabel, 13, QFont::DemiBold));
    numberLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The digit goes through localizedFormat and sits in a fixed 10 px column, so every row's text
    // starts at the same x.
    numberLabel->setFixedWidth(10);
    setTextColor(numberLabel, token(BXColor::linkBlue()));
    auto *textLabel = new QLabel(text, row);
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setWordWrap(true);
    textLabel->setFont(sized(textLabel, 13, QFont::Medium));
    setTextColor(textLabel, token(BXColor::textPrimary()));
    layout->addWidget(numberLabel, 0, Qt::AlignTop);
    layout->addWidget(textLabel, 1, Qt::AlignTop);
    return row;
}

QWidget *centred(QWidget *child, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    child->setParent(row);
    // The child is made horizontally Expanding and gets stretch 100 against two side stretches of
    // 1, so it takes the width up to its own maximum (420 px for a subtitle) and any leftover is
    // split evenly on both sides.
    child->setSizePolicy(QSizePolicy::Expanding, child->sizePolicy().verticalPolicy());
    layout->addWidget(child, 100);
    layout->addStretch(1);
    return row;
}

QWidget *gap(int height, QWidget *parent)
{
    auto *spacer = new QWidget(parent);
    spacer->setFixedHeight(height);
    return spacer;
}

bool isOpenableLink(const QString &link)
{
    // In StrictMode, malformed input is rejected as invalid instead of being corrected.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    // An https link needs a host and a mailto link needs a path, so a bare scheme is refused. The
    // scheme is compared in lower case, and any other scheme, including plain http, is refused.
    return (scheme == QLatin1String("https") && !url.host().isEmpty()) ||
           (scheme == QLatin1String("mailto") && !url.path().isEmpty());
}

QString markdownToHtml(const QString &markdown)
{
    QTextDocument document;
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectCommonMark);
    // A link we would refuse to open is not offered as one.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            // The fragment's format is copied without its anchor, href and underline, and a cursor
            // spanning exactly that fragment writes it back, so the text stays but no longer acts
            // as a link.
            if (format.isAnchor() && !isOpenableLink(format.anchorHref())) {
                format.setAnchor(false);
                format.setAnchorHref(QString());
                format.setFontUnderline(false);
                QTextCursor cursor(&document);
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                cursor.setCharFormat(format);
            }
        }
    }
    // The result is a full HTML document, which the rich-text subtitle renders.
    return document.toHtml();
}

} // namespace brevilox::setupParts

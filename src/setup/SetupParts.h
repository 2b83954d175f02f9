#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

class QLabel;
class QWidget;

namespace brevilox::setupParts {

// The small pieces the set-up pages are built of. Texts come in already looked up.

// A symbol drawn in one colour: our own drawing of it ("sym_<name>", "ic_checkmark"), else the
// theme's icon. Null when neither exists.
QImage symbol(const QString &name, qreal side, const QColor &color, qreal devicePixelRatio = 2.0);
QLabel *symbolLabel(const QString &name, qreal side, const QColor &color, QWidget *parent = nullptr);
// A text of its own (emoji keys, counters) at `pixelSize`.
QLabel *plainText(const QString &text, int pixelSize, QWidget *parent = nullptr);
// 24 px semibold, centred, wrapping.
QLabel *title(const QString &text, QWidget *parent = nullptr);
// 14 px regular secondary text, centred, wrapping, at most 420 wide. Rich text is only ever the
// caller's own converted Markdown.
QLabel *subtitle(const QString &text, bool richText = false, QWidget *parent = nullptr);
// Symbol, then title over line.
QWidget *featureRow(const QString &symbolName, const QString &title, const QString &line, QWidget *parent = nullptr);
// A blue number, then the text.
QWidget *numberedRow(int number, const QString &text, QWidget *parent = nullptr);
// `child` centred in a full-width row, as wide as it may be (wrapped texts then use their room).
QWidget *centred(QWidget *child, QWidget *parent = nullptr);
// A fixed vertical gap.
QWidget *gap(int height, QWidget *parent = nullptr);
// Only "https" and "mailto" links are ever opened.
bool isOpenableLink(const QString &link);
// Markdown to the rich text a label shows; links that may not be opened are shown as plain text.
QString markdownToHtml(const QString &markdown);

} // namespace brevilox::setupParts

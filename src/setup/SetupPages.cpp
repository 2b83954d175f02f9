/*
 * Builds the walkthrough pages that only display content, as free functions that each return a new
 * QWidget. Each page's layout is opened by column() and closed by finish(), which gives equal
 * stretches above and below, so the content sits vertically centred with fixed-height gaps between
 * its pieces. Texts go through localized(), and colours are resolved the same way SetupParts
 * resolves them for the set-up window. The all-set page's only control is a settings button that
 * forwards to the callback it is given; the tutorial page takes over the picture widget it
 * receives.
 */
#include "setup/SetupPages.h"

#include "capture/LogoView.h"
#include "core/i18n/Localization.h"
#include "design/BXColor.h"
#include "setup/SetupParts.h"
#include "setup/SetupPillButton.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace brevilox::setupPages {

namespace {

// Margins and spacing are zero, so only the explicit gap() widgets space the content; this top
// stretch pairs with the one finish() adds.
QVBoxLayout *column(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    return layout;
}

void finish(QVBoxLayout *layout)
{
    layout->addStretch(1);
}

// Gives the colour as a "#rrggbb" name for use inside a rich-text style attribute.
QString token(const BXColor &color)
{
    return color.resolved(false).name();
}

// The all-set badge: a yellow disc with a navy check mark.
class Badge final : public QWidget {
public:
    // The fixed 48 × 48 size is what the painter's geometry below assumes.
    explicit Badge(QWidget *parent) : QWidget(parent) { setFixedSize(48, 48); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(BXColor::accentYellow().resolved(false));
        painter.drawEllipse(rect());
        const QImage check = setupParts::symbol(QStringLiteral("checkmark"), 20, BXColor::navy().resolved(false));
        // A 20 px mark at offset 14 is centred on the 48 px disc, since (48 − 20) / 2 = 14.
        painter.drawImage(QRectF(14, 14, 20, 20), check);
    }
};

} // namespace

QWidget *welcome(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = column(page);
    // The logo is centred by alignment; the text widgets below are centred through
    // setupParts::centred.
    layout->addWidget(new LogoView(48, page), 0, Qt::AlignHCenter);
    layout->addWidget(setupParts::gap(14, page));
    layout->addWidget(setupParts::title(localized(QStringLiteral("mac.login.title")), page));
    layout->addWidget(setupParts::gap(6, page));
    layout->addWidget(setupParts::centred(setupParts::subtitle(localized(QStringLiteral("mac.setup.welcome.tagline")), false, page)));
    layout->addWidget(setupParts::gap(24, page));
    auto *features = new QWidget(page);
    features->setFixedWidth(360);
    auto *list = new QVBoxLayout(features);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);
    // Each pair is a symbol name and a key fragment; for example, "grammar" builds the keys
    // "mac.setup.welcome.grammar.title" and "mac.setup.welcome.grammar.line".
    const std::pair<const char *, const char *> rows[] = {{"checkmark", "grammar"},
                                                          {"wand.and.stars", "rewrite"},
                                                          {"bubble.left", "reply"},
                                                          {"globe", "translate"},
                                                          {"slider.horizontal.3", "custom"}};
    for (const auto &[symbolName, key] : rows) {
        const QString base = QStringLiteral("mac.setup.welcome.%1.").arg(QLatin1String(key));
        list->addWidget(setupParts::featureRow(QString::fromLatin1(symbolName), localized(base + QStringLiteral("title")),
                                               localized(base + QStringLiteral("line")), features));
    }
    // Centred by a row, not by alignment: an aligned item is asked for its height at the page's
    // whole width, so its wrapped lines would get the height of fewer lines than they take.
    layout->addWidget(setupParts::centred(features, page));
    finish(layout);
    return page;
}

QWidget *done(const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = column(page);
    // Title and subtitle come from the caller, so this one builder serves both the sign-in and the
    // permission confirmations.
    layout->addWidget(setupParts::plainText(localized(QStringLiteral("✅")), 44, page));
    layout->addWidget(setupParts::gap(16, page));
    layout->addWidget(setupParts::title(title, page));
    layout->addWidget(setupParts::gap(8, page));
    layout->addWidget(setupParts::centred(setupParts::subtitle(subtitle, false, page)));
    finish(layout);
    return page;
}

QWidget *tutorial(int number, const QString &title, const QString &line, QWidget *picture, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = column(page);
    // Numbers read left to right in every language.
    auto *counter = new QLabel(page);
    counter->setTextFormat(Qt::RichText);
    counter->setLayoutDirection(Qt::LeftToRight);
    // Two spans: the number zero-padded to two digits in the primary colour, then the localized "
    // / 02" in grey. For example, 1 gives "01 / 02". Both parts are escaped because the label
    // renders rich text.
    counter->setText(QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:%3\">%4</span>")
                         .arg(token(BXColor::textPrimary()),
                              PlaceholderFormatter::format(QStringLiteral("%02d"), QVariantList{number}).toHtmlEscaped(),
                              token(BXColor::grey()), localized(QStringLiteral(" / 02")).toHtmlEscaped()));
    QFont font = counter->font();
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    counter->setFont(font);
    counter->setAlignment(Qt::AlignCenter);
    layout->addWidget(counter);
    layout->addWidget(setupParts::gap(14, page));
    layout->addWidget(setupParts::title(title, page));
    layout->addWidget(setupParts::gap(8, page));
    layout->addWidget(setupParts::centred(setupParts::subtitle(line, false, page)));
    layout->addWidget(setupParts::gap(40, page));
    // The page becomes the picture's parent, so the page owns it and destroys it.
    picture->setParent(page);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    finish(layout);
    return page;
}

QWidget *allSet(std::function<void()> openSettings, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = column(page);
    layout->addWidget(new Badge(page), 0, Qt::AlignHCenter);
    layout->addWidget(setupParts::gap(16, page));
    layout->addWidget(setupParts::title(localized(QStringLiteral("mac.setup.allSet.title")), page));
    layout->addWidget(setupParts::gap(8, page));
    layout->addWidget(setupParts::centred(setupParts::subtitle(localized(QStringLiteral("mac.setup.allSet.subtitle")), false, page)));
    layout->addWidget(setupParts::gap(22, page));
    auto *settings = new SetupPillButton(SetupPillButton::Kind::Secondary,
                                         localized(QStringLiteral("mac.setup.allSet.settings")), page);
    settings->setObjectName(QStringLiteral("allSetSettings"));
    // The callback is moved into the lambda. The page is the connection's context, so the
    // connection ends when the page is destroyed.
    QObject::connect(settings, &QAbstractButton::clicked, page, [openSettings = std::move(openSettings)] { openSettings(); });
    layout->addWidget(settings, 0, Qt::AlignHCenter);
    finish(layout);
    return page;
}

} // namespace brevilox::setupPages

// Every screen the panel render tool draws, rendered from the real widgets in English, German and
// French, under a light and a dark desktop palette, and looked at as a user would: no chip, label or button has its text cut (elided, clipped
// by what holds it, or wrapped past its height), text that must be read stands out from what lies
// behind it by at least 4.5:1, and every control that takes the focus shows a ring that stands out
// from its surroundings by at least 3:1 and leaves the control's label clear.
#include "core/i18n/Localization.h"
#include "core/i18n/ResourceReader.h"
#include "core/i18n/StringsTable.h"
#include "design/BXEmojiText.h"
#include "design/BXKeyboardFocus.h"
#include "design/BXPill.h"
#include "panel/PanelIconButton.h"
#include "panel/PanelRootView.h"
#include "panel/PanelTextBox.h"
#include "design/BXToast.h"

#include "ManualScheduler.h"
#include "panel/PanelContrast.h"
#include "support/PanelGraph.h"
#include "support/PanelScenes.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace brevilox::test {
namespace {

namespace cr = contrast;

constexpr qreal kDensity = 2.0; // rendered at twice the density: glyph stems reach their full colour

QString describe(const QWidget *widget)
{
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        text = BXEmojiText::labelText(label);
    } else if (const auto *pill = qobject_cast<const BXPill *>(widget)) {
        text = pill->pillText();
    } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        text = button->text().isEmpty() ? widget->accessibleName() : button->text();
    }
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), text.left(40));
}

bool hasWords(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

// The widget lies whole inside each of its ancestors up to `root`; inside a scroll area's viewport
// only across (a list taller than its view scrolls, and is not cut).
bool wholeInside(const QWidget *widget, const QWidget *root)
{
    QRect area = widget->rect();
    const QWidget *child = widget;
    for (const QWidget *parent = widget->parentWidget(); parent && child != root;
         child = parent, parent = parent->parentWidget()) {
        area.translate(child->pos());
        const QRect bounds = parent->rect();
        const auto *scroll = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
        if (scroll && scroll->viewport() == parent) {
            if (area.left() < bounds.left() || area.right() > bounds.right()) {
                return false;
            }
        } else if (!bounds.contains(area)) {
            return false;
        }
    }
    return true;
}

struct Look {
    const char *language;
    bool darkDesktop; // the panel stays light whatever the desktop hands over
};

// A dark application palette, as a dark desktop theme hands it over.
QPalette darkDesktopPalette()
{
    QPalette palette(QColor(0x35, 0x35, 0x35), QColor(0x24, 0x24, 0x24));
    palette.setColor(QPalette::WindowText, QColor(0xF3, 0xF5, 0xF8));
    palette.setColor(QPalette::Text, QColor(0xF3, 0xF5, 0xF8));
    palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    return palette;
}

class PanelRenderCheckTest : public ::testing::TestWithParam<Look> {
protected:
    PanelRenderCheckTest()
    {
        if (GetParam().darkDesktop) {
            QApplication::setPalette(darkDesktopPalette());
        }
        const QString code = QString::fromLatin1(GetParam().language);
        QString error;
        auto table = StringsTable::load(QStringLiteral(":/%1.lproj/Localizable.strings").arg(code), &error);
        EXPECT_TRUE(table) << error.toStdString();
        setActiveLocalizationTable(table ? std::make_shared<const StringsTable>(*table) : nullptr);
        graph = std::make_unique<Graph>(Graph::Capture::Recorded, /*ownPid=*/1, ResourceReader::application());
        scenes = panelScenes(*graph);
        root = std::make_unique<PanelRootView>(graph->model, graph->scheduler, [] {});
        root->setFocusPolicy(Qt::StrongFocus); // as the panel's window: it holds the focus until Tab
        root->show();
        QApplication::setActiveWindow(root.get());
        root->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(root.get()));
    }
    ~PanelRenderCheckTest() override
    {
        root.reset();
        setActiveLocalizationTable(nullptr);
        QApplication::setPalette(desktopPalette);
    }

    QImage render() const
    {
        QImage image(QSize(PanelRootView::kSize, PanelRootView::kSize) * kDensity, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(kDensity);
        image.fill(QColor(0xE4, 0xE6, 0xEB)); // the desktop around the card's corners
        root->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    template<typename T>
    QList<T *> shown() const
    {
        QList<T *> widgets;
        for (T *widget : root->findChildren<T *>()) {
            if (widget->isVisibleTo(root.get())) {
                widgets << widget;
            }
        }
        return widgets;
    }

    void checkFit(const QString &where);
    void checkText(const QString &where, const QImage &image);
    void checkRings(const QString &where);

    using Graph = PanelGraph<ManualScheduler>;
    std::unique_ptr<Graph> graph;
    std::vector<PanelScene> scenes;
    std::unique_ptr<PanelRootView> root;
    QPalette desktopPalette = QApplication::palette();
    QStringList problems;
    int textsRead = 0;
    int ringsSeen = 0;
};

void PanelRenderCheckTest::checkFit(const QString &where)
{
    for (QLabel *label : shown<QLabel>()) {
        if (label->text().isEmpty()) {
            continue;
        }
        const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                            : label->sizeHint().width() <= label->width();
        if (!fits || !wholeInside(label, root.get())) {
            problems << where + QStringLiteral(": cut ") + describe(label);
        }
    }
    for (QAbstractButton *button : shown<QAbstractButton>()) {
        const auto *pill = qobject_cast<BXPill *>(button);
        const bool fits = pill ? pill->displayedText() == pill->pillText() : button->sizeHint().width() <= button->width();
        if (!fits || !wholeInside(button, root.get())) {
            problems << where + QStringLiteral(": cut ") + describe(button);
        }
    }
}

void PanelRenderCheckTest::checkText(const QString &where, const QImage &image)
{
    const auto check = [&](const QWidget *widget, const QRect &area, const QColor &text) {
        const QColor behind = cr::dominant(image, area);
        const double ratio = cr::ratio(text, behind);
        ++textsRead;
        if (ratio < cr::kTextContrast) {
            problems << where + QStringLiteral(": %1 has text %2 on %3, %4:1")
                                    .arg(describe(widget), text.name(), behind.name())
                                    .arg(ratio, 0, 'f', 2);
        } else if (!cr::shows(image, area, text)) {
            // Its colour is not what is drawn (an opacity, a colour of its own): nothing is known.
            problems << where + QStringLiteral(": %1 does not show its text colour %2").arg(describe(widget), text.name());
        }
    };
    for (QLabel *label : shown<QLabel>()) {
        if (!label->isEnabled() || !hasWords(BXEmojiText::labelText(label))) {
            continue; // disabled text, and emoji alone, need not be read
        }
        check(label, cr::deviceRect(label, root.get(), image, label->contentsRect()),
              label->palette().color(QPalette::Active, label->foregroundRole()));
    }
    for (PanelIconButton *button : shown<PanelIconButton>()) {
        if (button->isEnabled() && !button->accessibleName().isEmpty() && hasWords(button->accessibleName())
            && button->contentRect().width() > button->iconSize().width()) { // an icon with a text
            check(button, cr::deviceRect(button, root.get(), image, button->contentRect().toAlignedRect()),
                  button->tint());
        }
    }
    for (QPlainTextEdit *edit : shown<QPlainTextEdit>()) {
        if (edit->isEnabled() && !edit->toPlainText().isEmpty()) {
            check(edit, cr::deviceRect(edit->viewport(), root.get(), image),
                  edit->palette().color(QPalette::Active, QPalette::Text));
        }
    }
}

void PanelRenderCheckTest::checkRings(const QString &where)
{
    QList<QWidget *> controls;
    for (QWidget *widget : shown<QWidget>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()) {
            controls << widget;
        }
    }
    for (QWidget *control : controls) {
        // The answer and the captured text show their focus on the box around them.
        QWidget *ringed = control;
        for (QWidget *up = control->parentWidget(); up && up != root.get(); up = up->parentWidget()) {
            if (qobject_cast<PanelTextBox *>(up)) {
                ringed = up;
            }
        }
        // The toast floats over the bottom buttons for a moment: what it covers is looked at once it
        // has gone.
        const QRect place(ringed->mapTo(root.get(), QPoint()), ringed->size());
        if (root->toast()->isVisible() && root->toast()->geometry().intersects(place)) {
            continue;
        }
        control->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QImage focused = render();
        root->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        const QImage unfocused = render();

        // What the focus changed, and how much of it runs along each edge: a ring goes all the way
        // round, where a caret or a highlight inside does not.
        const QRect area = cr::deviceRect(ringed, root.get(), focused);
        const int band = int(std::ceil((BXKeyboardFocus::kRingWidth + 1) * kDensity));
        QList<QRgb> ring;
        std::array<int, 4> edges{}; // left, top, right, bottom
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (cr::distance(focused.pixel(x, y), unfocused.pixel(x, y)) > 30) {
                    ring << (focused.pixel(x, y) | 0xFF000000u);
                    edges[0] += x < area.left() + band;
                    edges[1] += y < area.top() + band;
                    edges[2] += x > area.right() - band;
                    edges[3] += y > area.bottom() - band;
                }
            }
        }
        const QRgb colour = cr::commonest(ring);
        const QString name = describe(control);
        if (*std::min_element(edges.cbegin(), edges.cend()) < 8) {
            problems << where + QStringLiteral(": no focus ring on ") + name;
            continue;
        }
        ++ringsSeen;
        const QColor around = cr::surround(unfocused, area, int(2 * kDensity));
        const double ratio = cr::ratio(QColor::fromRgb(colour), around);
        if (ratio < cr::kRingContrast) {
            problems << where + QStringLiteral(": ring of %1 is %2 on %3, %4:1")
                                    .arg(name, QColor::fromRgb(colour).name(), around.name())
                                    .arg(ratio, 0, 'f', 2);
        }
        // The ring runs inside the control's edge: its label must keep clear of that band.
        QRectF label;
        if (const auto *button = qobject_cast<PanelIconButton *>(control)) {
            label = button->contentRect();
        } else if (const auto *pill = qobject_cast<BXPill *>(control)) {
            label = pill->textRect();
        }
        const qreal inset = BXKeyboardFocus::kRingWidth;
        if (!label.isNull() && !QRectF(control->rect()).adjusted(inset, inset, -inset, -inset).contains(label)) {
            problems << where + QStringLiteral(": the ring of %1 covers its label").arg(name);
        }
    }
}

TEST_P(PanelRenderCheckTest, EveryScreenShowsItsTextsWholeReadableAndItsRings)
{
    for (const PanelScene &scene : scenes) {
        scene.enter(*root);
        graph->scheduler.advance(scene.settle);
        QTest::qWait(120); // the chips' selection fade runs on Qt's own animation clock
        if (scene.name.isEmpty()) {
            continue;
        }
        const QString where = QString::fromLatin1(GetParam().language) + (GetParam().darkDesktop ? "-dark/" : "/")
                              + scene.name;
        QWidget *focus = QApplication::focusWidget();
        checkFit(where);
        checkText(where, render());
        checkRings(where);
        // The scene's own focus, for the next scene that builds on it.
        if (focus && focus != root.get() && focus->isVisibleTo(root.get())) {
            focus->setFocus(Qt::TabFocusReason);
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(textsRead, 50);
    EXPECT_GT(ringsSeen, 100);
}

INSTANTIATE_TEST_SUITE_P(Looks, PanelRenderCheckTest,
                         ::testing::Values(Look{"en", false}, Look{"de", false}, Look{"fr", false}, Look{"en", true},
                                           Look{"de", true}, Look{"fr", true}),
                         [](const ::testing::TestParamInfo<Look> &info) {
                             return std::string(info.param.language) + (info.param.darkDesktop ? "Dark" : "");
                         });

} // namespace
} // namespace brevilox::test

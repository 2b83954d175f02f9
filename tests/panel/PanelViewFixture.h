#pragma once

// The panel graph with recording text targets, for the panel views' tests: nothing is captured
// until a test says so, and every write-back is recorded.
#include "panel/PanelViewModel.h"

#include "base/Completion.h"
#include "core/backend/ProcessingError.h"

#include "ManualScheduler.h"
#include "support/PanelGraph.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

namespace brevilox::test {

using Kind = PanelViewModel::Screen::Kind;
using Screen = PanelViewModel::Screen;

class PanelViewFixture : public ::testing::Test, public PanelGraph<ManualScheduler> {
protected:
    static constexpr qint32 kAppPid = kSourcePid;

    PanelViewFixture() : PanelGraph(Capture::Recorded)
    {
        QObject::connect(&model, &PanelViewModel::closeRequested, [this] { events << "close"; });
        QObject::connect(&model, &PanelViewModel::loginRequested, [this] { events << "login"; });
        model.setHidePanel([this]() -> QCoro::Task<> {
            events << "hide";
            co_return;
        });
    }

    // Something captured from an application (or, for a reply, the clipboard's text).
    void capture(const QString &text = QStringLiteral("Hello wrold"),
                 CapturedText::Source source = CapturedText::Source::Accessibility,
                 std::optional<QString> appName = QStringLiteral("Editor"))
    {
        CapturedText captured;
        captured.text = text;
        captured.source = source;
        captured.appPID = kAppPid;
        captured.appName = std::move(appName);
        model.setCaptured(captured);
    }
    void choose(const QString &command, const QStringList &subCommands = {})
    {
        if (subCommands.isEmpty()) {
            selection.selectCommand(command);
        } else {
            selection.selectCommand(command, subCommands);
        }
        QCoreApplication::processEvents(); // the view model's queued refresh
    }
    Query option(const QString &category, const QString &key) const
    {
        for (const Query &query : prompts.modifierCategories().value(category).queries) {
            if (query.key == key) {
                return query;
            }
        }
        ADD_FAILURE() << "no option " << key.toStdString();
        return {};
    }
    QStringList chosen(const QString &category) const
    {
        QStringList keys;
        for (const Query &query : selection.selectedModifiers().value(category)) {
            keys << query.key;
        }
        return keys;
    }
    // Runs the selected command and lets the backend answer.
    void runAndAnswer(const QString &answer)
    {
        model.run(false);
        ASSERT_TRUE(model.isLoading());
        processor.answer(answer);
        ASSERT_FALSE(model.isLoading());
    }
    // Puts `view` in an active window of its own, so window shortcuts answer.
    QWidget *host(QWidget *view)
    {
        window = std::make_unique<QWidget>();
        window->resize(440, 440);
        view->setParent(window.get());
        view->resize(440, 440);
        window->show();
        QApplication::setActiveWindow(window.get());
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // As the panel's window: it holds the focus itself until the user moves it with Tab (else
        // Qt would hand it to the first control that takes Tab focus).
        window->setFocusPolicy(Qt::StrongFocus);
        window->setFocus(Qt::ActiveWindowFocusReason);
        return window.get();
    }
    // A key press as the window delivers it: to the focused widget, else the window.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == window.get() ? focus : window.get(), Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }
    // Every text written back into the source application, by either way.
    QStringList written() const { return recordedAx.writes + recordedPaste.writes; }
    // The bytes of plain text on the pasteboard (empty when none).
    QByteArray pasteboardText() const
    {
        for (const PasteboardItem &item : pasteboard.items) {
            for (const PasteboardEntry &entry : item) {
                if (entry.type == QString::fromLatin1(Pasteboard::stringType)) {
                    return entry.data;
                }
            }
        }
        return {};
    }

    std::unique_ptr<QWidget> window;
    QStringList events;
};

} // namespace brevilox::test

#pragma once

// A view model over the small test catalogue, with scripted text processing, for the panel views'
// tests. Nothing is captured until a test says so.
#include "panel/PanelViewModel.h"

#include "capture/TextTarget.h"
#include "core/Completion.h"
#include "core/ProcessingError.h"

#include "ManualScheduler.h"
#include "support/CatalogueFixture.h"
#include "fakes/FakeTextProcessing.h"
#include "support/QtPrinters.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeSecretStore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <deque>
#include <memory>
#include <stdexcept>
#include <variant>

namespace brevilox::test {

using Kind = PanelViewModel::Screen::Kind;
using Screen = PanelViewModel::Screen;

// A source application that takes every write.
class RecordingTarget final : public TextTarget {
public:
    QCoro::Task<CapturedText> capture() override
    {
        throw std::runtime_error("not captured in view tests");
        co_return CapturedText{};
    }
    QCoro::Task<> apply(QString text, CapturedText) override
    {
        writes << text;
        co_return;
    }
    QStringList writes;
};

class GrantedGate final : public PlatformCapabilityGate {
public:
    bool isGranted() const override { return true; }
};

inline ResourceReader catalogueReader()
{
    return ResourceReader([](const QString &name) -> std::optional<QByteArray> {
        if (name == "commands.json") {
            return catalogue::kCommands;
        }
        if (name == "query_categories.json") {
            return catalogue::kCategories;
        }
        return std::nullopt;
    });
}

class PanelViewFixture : public ::testing::Test {
protected:
    static constexpr qint32 kAppPid = 100;

    PanelViewFixture()
    {
        QCoro::waitFor(prompts.loadConfiguration());
        model.setClosePanel([this] { events << "close"; });
        model.setRequestLogin([this] { events << "login"; });
        model.setHidePanel([this]() -> QCoro::Task<> {
            events << "hide";
            co_return;
        });
    }

    // Something captured from an application (or, for a reply, the clipboard's text).
    void capture(const QString &text = QStringLiteral("Hello wrold"),
                 CapturedText::Source source = CapturedText::Source::accessibility,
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
    QStringList written() const { return axTarget.writes + pasteTarget.writes; }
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

    ManualScheduler scheduler;
    QTemporaryDir dir;
    SettingsStore store{dir.path() + "/group.json"};
    UserDefaultsManager defaults{store};
    FakeSecretStore secrets;
    KeychainManager keychain{secrets, store};
    PromptManager prompts{defaults, catalogueReader()};
    CommandSelectionModel selection{prompts};
    RecordingTarget axTarget;
    RecordingTarget pasteTarget;
    TextCaptureService captureService{
        axTarget, pasteTarget, scheduler,
        TextCaptureService::Options{[] { return std::optional<qint32>(kAppPid); },
                                    []() -> QCoro::Task<std::optional<CapturedText>> { co_return std::nullopt; },
                                    [](CapturedText) -> QCoro::Task<std::optional<FieldState>> { co_return std::nullopt; }}};
    GrantedGate gate;
    test::FakeTextProcessing processor;
    FakePasteboard pasteboard;
    PanelViewModel model{PanelViewModel::Dependencies{selection, gate, captureService, processor, pasteboard,
                                                            defaults, keychain, scheduler, /*ownPid=*/4242}};
    std::unique_ptr<QWidget> window;
    QStringList events;
};

} // namespace brevilox::test

#pragma once

// The object graph behind the panel's view model, on fakes: settings in a temporary folder, an
// in-memory keychain, a catalogue, a permission gate that grants, scripted text processing and the
// fake desktop. The panel tests derive their fixtures from it; the panel render tool builds one.
#include "capture/AccessibilityTextTarget.h"
#include "capture/PasteboardTextTarget.h"
#include "capture/TextCaptureService.h"
#include "core/catalogue/CommandSelectionModel.h"
#include "core/auth/KeychainManager.h"
#include "core/catalogue/PromptManager.h"
#include "core/i18n/ResourceReader.h"
#include "base/SettingsStore.h"
#include "core/store/UserDefaultsManager.h"
#include "panel/PanelViewModel.h"

#include "fakes/FakeAccessibility.h"
#include "fakes/FakeCapabilityGate.h"
#include "fakes/FakeKeyboard.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeTextProcessing.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/RecordingTextTarget.h"
#include "support/CatalogueFixture.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

namespace brevilox::test {

// `Clock` is the scheduler the graph runs on: the manual one in tests, a real one in the tool.
template<typename Clock>
class PanelGraph {
public:
    // How the view model reaches the source application.
    enum class Capture {
        OverFakes, // the real text targets over the fake desktop: a session start reads `accessibility`
        Recorded,  // targets that capture nothing and record every write; `kSourcePid` is frontmost
    };
    static constexpr qint32 kSourcePid = 100; // the source application of recorded captures

    explicit PanelGraph(Capture capture, qint32 ownPid = 4242, ResourceReader resources = catalogue::reader())
        : prompts(defaults, std::move(resources)),
          captureService(capture == Capture::OverFakes ? static_cast<TextTarget &>(axTarget) : recordedAx,
                         capture == Capture::OverFakes ? static_cast<TextTarget &>(pasteboardTarget) : recordedPaste,
                         scheduler, capture == Capture::OverFakes ? TextCaptureService::defaultOptions(axTarget, workspace)
                                                                  : recordedOptions()),
          model(PanelViewModel::Dependencies{selection, gate, captureService, processor, pasteboard, defaults,
                                             keychain, scheduler, ownPid})
    {
        QCoro::waitFor(prompts.loadConfiguration());
    }

    Clock scheduler;
    QTemporaryDir dir;
    SettingsStore store{dir.path() + QStringLiteral("/group.json")};
    UserDefaultsManager defaults{store};
    FakeSecretStore secrets;
    KeychainManager keychain{secrets, store};
    PromptManager prompts;
    CommandSelectionModel selection{prompts};

    FakeAccessibility accessibility;
    FakeWorkspace workspace;
    FakePasteboard pasteboard;
    FakeKeyboard keyboard;
    AccessibilityTextTarget axTarget{accessibility, workspace};
    PasteboardTextTarget pasteboardTarget{pasteboard, keyboard, accessibility, workspace, scheduler};
    RecordingTextTarget recordedAx;
    RecordingTextTarget recordedPaste;
    TextCaptureService captureService;

    FakeCapabilityGate gate;
    FakeTextProcessing processor;
    PanelViewModel model;

private:
    static TextCaptureService::Options recordedOptions()
    {
        return TextCaptureService::Options{
            [] { return std::optional<qint32>(kSourcePid); },
            []() -> QCoro::Task<std::optional<CapturedText>> { co_return std::nullopt; },
            [](CapturedText) -> QCoro::Task<std::optional<FieldState>> { co_return std::nullopt; }};
    }
};

} // namespace brevilox::test

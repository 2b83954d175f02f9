#pragma once

// Every screen and state of the command panel with sample data, in order: the render tool draws
// each to a PNG, and the panel's render checks look at the same screens in every language.
//
// A scene is a step on one panel graph and one root view: `enter` puts the view model (and the
// focus) into the state, then the caller lets `settle` pass on its clock before it looks. Steps
// without a name lead to the next scene and are not looked at.
#include "core/backend/ProcessingError.h"
#include "core/i18n/Localization.h"
#include "design/BXPill.h"
#include "panel/PanelIconButton.h"
#include "panel/PanelRootView.h"
#include "panel/PanelViewModel.h"
#include "panel/PickerChipGrid.h"
#include "panel/PickerHeader.h"
#include "panel/PickerView.h"
#include "panel/ResultView.h"
#include "panel/AnswerEditor.h"

#include "support/PanelGraph.h"

#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <vector>

namespace brevilox::test {

struct PanelScene {
    QString name; // empty: a step towards the next scene
    std::function<void(PanelRootView &root)> enter;
    std::chrono::milliseconds settle{350};
};

namespace panelscenes {

inline const QString kSelection = QStringLiteral(
    "hey team, i think we should moved the launch to next week because the tests is not ready yet and "
    "the docs still needs a review. let me no what you think");
inline const QString kAnswer = QStringLiteral(
    "Hi team,\n\nI think we should move the launch to next week: the tests aren't ready yet and the "
    "documentation still needs a review.\n\nLet me know what you think.");
inline const QString kEdited = kAnswer + QStringLiteral("\n\nThanks,\nSam");

inline Query option(const PromptManager &prompts, const QString &category, const QString &key)
{
    for (const Query &query : prompts.modifierCategories().value(category).queries) {
        if (query.key == key) {
            return query;
        }
    }
    return Query::custom(key);
}

inline void capture(PanelViewModel &model, const QString &appName = QStringLiteral("Text Editor"))
{
    CapturedText text;
    text.text = kSelection;
    text.source = CapturedText::Source::Accessibility;
    text.appPID = 4321;
    text.appName = appName;
    model.setCaptured(text);
}

// Gives `widget` the focus as Tab would, in an active window.
inline void focusByKeyboard(PanelRootView &root, QWidget *widget)
{
    root.activateWindow();
    if (widget) {
        widget->setFocus(Qt::TabFocusReason);
    }
}

} // namespace panelscenes

// The scenes on `graph`, whose catalogue is the application's; the user is signed in.
template<typename Clock>
std::vector<PanelScene> panelScenes(PanelGraph<Clock> &graph)
{
    using namespace std::chrono_literals;
    using Screen = PanelViewModel::Screen;
    using panelscenes::option;
    PanelViewModel &model = graph.model;
    CommandSelectionModel &selection = graph.selection;
    PromptManager &prompts = graph.prompts;
    FakeTextProcessing &processor = graph.processor;
    graph.defaults.setLoggedIn(true);

    const auto screen = [&model](Screen next) { return [&model, next](PanelRootView &) { model.setScreen(next); }; };
    const auto unfocus = [](PanelRootView &root) { root.setFocus(); };

    return {
        // The command screen: a selection from an editor, "Rewrite" with a tone chosen.
        {QStringLiteral("command"),
         [&](PanelRootView &) {
             selection.selectCommand(QStringLiteral("rewrite"));
             selection.toggleQuery(option(prompts, QStringLiteral("tone"), QStringLiteral("friendly")),
                                   QStringLiteral("tone"));
             panelscenes::capture(model);
             model.setScreen(Screen::command());
         }},
        {QStringLiteral("picker-command"), screen(Screen::commandPicker())},
        // From the keyboard: the chip Tab and the arrows reached shows its focus ring, and so does
        // the back button.
        {QStringLiteral("picker-command-keyboard"),
         [](PanelRootView &root) {
             auto *grid = root.findChild<PickerChipGrid *>();
             panelscenes::focusByKeyboard(root, grid ? grid->pill(QStringLiteral("shorten")) : nullptr);
         }},
        {QStringLiteral("picker-back-keyboard"),
         [](PanelRootView &root) {
             auto *picker = dynamic_cast<PickerView *>(root.content());
             panelscenes::focusByKeyboard(root, picker ? picker->header()->backButton() : nullptr);
         }},
        {QStringLiteral("picker-language"),
         [&](PanelRootView &root) {
             unfocus(root);
             selection.selectCommand(QStringLiteral("translate"), {QStringLiteral("german")});
             model.setScreen(Screen::languagePicker());
         }},
        {QStringLiteral("picker-modifier-multi"),
         [&](PanelRootView &) {
             selection.selectCommand(QStringLiteral("rewrite"));
             selection.toggleQuery(option(prompts, QStringLiteral("tone"), QStringLiteral("professional")),
                                   QStringLiteral("tone"));
             model.setScreen(Screen::modifierPicker(prompts.modifierCategories().value(QStringLiteral("tone"))));
         }},
        {QStringLiteral("picker-modifier-single"),
         [&](PanelRootView &) {
             selection.toggleQuery(option(prompts, QStringLiteral("format"), QStringLiteral("email")),
                                   QStringLiteral("format"));
             model.setScreen(Screen::modifierPicker(prompts.modifierCategories().value(QStringLiteral("format"))));
         }},
        // A run in flight, then its answer.
        {QString(), screen(Screen::command()), 50ms},
        {QStringLiteral("result-loading"), [&](PanelRootView &) { model.run(false); }, 600ms},
        {QStringLiteral("result-answered"), [&](PanelRootView &) { processor.answer(panelscenes::kAnswer); }},
        {QStringLiteral("result-edited"), [&](PanelRootView &) { model.setResultText(panelscenes::kEdited); }},
        // The user in the answer box: the box shows that it has the focus.
        {QStringLiteral("result-editing"),
         [](PanelRootView &root) {
             auto *result = dynamic_cast<ResultView *>(root.content());
             panelscenes::focusByKeyboard(root, result ? result->editor() : nullptr);
         }},
        // An answer longer than the box: the thin scroll bar over the text, inside the rounded corners.
        {QStringLiteral("result-long"),
         [&](PanelRootView &root) {
             unfocus(root);
             model.setResultText((QString(panelscenes::kEdited) + QStringLiteral("\n\n")).repeated(6));
         }},
        {QStringLiteral("toast"),
         [&](PanelRootView &) {
             model.setResultText(panelscenes::kEdited);
             model.copyResult();
         }},
        {QString(), [](PanelRootView &) {}, 1700ms}, // the toast goes by itself
        {QStringLiteral("result-apply-failed"),
         [&](PanelRootView &) { model.setApplyMessage(localized(QStringLiteral("mac.apply.failed"))); }},
        {QString(),
         [&](PanelRootView &) {
             model.setApplyMessage(std::nullopt);
             model.run(false);
         },
         50ms},
        {QStringLiteral("result-error"),
         [&](PanelRootView &) {
             processor.answer(std::make_exception_ptr(ProcessingError::processingFailed(QStringLiteral("sample failure"))));
         }},
        // The walls.
        {QStringLiteral("wall-empty"),
         [&](PanelRootView &) {
             model.resetResult();
             model.setCaptured(std::nullopt);
             model.setScreen(Screen::empty());
         }},
        // The hotkey was pressed in a password field: the wall says why nothing was read.
        {QStringLiteral("wall-refused"),
         [&](PanelRootView &) { model.setRefusalMessage(localized(QStringLiteral("mac.panel.passwordField"))); }},
        {QStringLiteral("wall-permission"),
         [&](PanelRootView &) {
             model.setRefusalMessage(std::nullopt);
             model.setScreen(Screen::needPermission());
         }},
        {QStringLiteral("wall-login"), screen(Screen::needLogin())},
        // "Reply" offers one category more: the chips take a second row.
        {QStringLiteral("command-many-chips"),
         [&](PanelRootView &) {
             selection.selectCommand(QStringLiteral("reply"));
             panelscenes::capture(model, QStringLiteral("Mail"));
             model.setScreen(Screen::command());
         }},
    };
}

} // namespace brevilox::test

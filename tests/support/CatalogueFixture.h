/*
 * Serves a fixed command and query-category catalogue through a ResourceReader, so catalogue and
 * selection tests parse known JSON without resource files.
 */
#pragma once

#include "core/i18n/ResourceReader.h"

#include <QByteArray>

// A small catalogue for the catalogue and selection tests. "translate" stays the fourth command.
namespace brevilox::test::catalogue {

// Covers commands with and without an emoji, with sub-commands, and one ("expand") with an empty
// sub-command list; "translate" is fourth, and tests rely on that position.
inline const QByteArray kCommands = R"({"allCommands":[
  {"key":"grammar","value":"Fix grammar","title":"Fix grammar","emoji":"✅"},
  {"key":"rewrite","value":"Rewrite","title":"Rewrite","emoji":""},
  {"key":"reply","value":"Reply","title":"Reply","emoji":"💬"},
  {"key":"translate","value":"Translate","title":"Translate","emoji":"🌍","subCommands":[
    {"key":"english","value":"English","title":"English","emoji":""},
    {"key":"german","value":"German","title":"German","emoji":""},
    {"key":"french","value":"French","title":"French","emoji":""}]},
  {"key":"shorten","value":"Shorten","title":"Shorten","emoji":"","subCommands":[
    {"key":"half","value":"Half","title":"Half","emoji":""},
    {"key":"third","value":"Third","title":"Third","emoji":"⅓"}]},
  {"key":"expand","value":"Expand","title":"Expand","emoji":"","subCommands":[]}]})";

// "tone" is the only category that allows several queries at once; in "professional" the value
// "pro" differs from the title, so a test can tell which of the two it received.
inline const QByteArray kCategories = R"({"queryCategories":[
  {"key":"tone","isMultiQueryAllowed":true,"value":"tone","title":"Tone","emoji":"🎭","queries":[
    {"key":"professional","value":"pro","title":"Professional","emoji":""},
    {"key":"friendly","value":"Friendly","title":"Friendly","emoji":""},
    {"key":"casual","value":"Casual","title":"Casual","emoji":""}]},
  {"key":"format","isMultiQueryAllowed":false,"value":"format","title":"Format","emoji":"","queries":[
    {"key":"email","value":"Email","title":"Email","emoji":""},
    {"key":"bullets","value":"Bullets","title":"Bullet points","emoji":""}]},
  {"key":"recipient","isMultiQueryAllowed":false,"value":"recipient","title":"Recipient","emoji":"","queries":[
    {"key":"manager","value":"Manager","title":"Manager","emoji":""}]},
  {"key":"stance","isMultiQueryAllowed":false,"value":"stance","title":"Stance","emoji":"","queries":[
    {"key":"agree","value":"Agree","title":"Agree","emoji":""}]}]})";

// A resource reader that serves this catalogue.
inline ResourceReader reader()
{
    // Any other name yields nullopt, as a missing resource would.
    return ResourceReader([](const QString &name) -> std::optional<QByteArray> {
        if (name == QLatin1String("commands.json")) {
            return kCommands;
        }
        if (name == QLatin1String("query_categories.json")) {
            return kCategories;
        }
        return std::nullopt;
    });
}

} // namespace brevilox::test::catalogue

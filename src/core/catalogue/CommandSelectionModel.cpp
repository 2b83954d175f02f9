/*
 * Holds the panel's current command, sub-commands and modifier options and keeps them in step with
 * the PromptManager catalogue. Every change goes through one of the three setters, which store the
 * value, emit its signal and call saveSelection, so whenever saving is possible the stored choice
 * follows the last assignment. Selections are copies of catalogue entries that are matched back by
 * key. That matching is how restoreSelection, pruneSubCommands and modifiersForRequest drop what
 * the catalogue no longer has.
 */
#include "core/catalogue/CommandSelectionModel.h"

#include "core/i18n/Localization.h"

namespace brevilox {
namespace {

const QString kTranslate = QStringLiteral("translate");
const QString kGrammar = QStringLiteral("grammar");
const QString kReply = QStringLiteral("reply");
const QString kStance = QStringLiteral("stance");

// Options are saved by key only; their full entries come back from the catalogue on restore.
QStringList keysOf(const QList<Query> &queries)
{
    QStringList keys;
    for (const Query &query : queries) {
        keys.append(query.key);
    }
    return keys;
}

} // namespace

CommandSelectionModel::CommandSelectionModel(PromptManager &promptManager, QObject *parent)
    : QObject(parent), m_promptManager(promptManager)
{
}

void CommandSelectionModel::setSelectedCommand(const std::optional<Command> &command)
{
    m_selectedCommand = command;
    emit selectedCommandChanged();
    // saveSelection reads the members rather than the argument, so a slot that changed another
    // selection during the signal is saved along with this one.
    saveSelection();
}

void CommandSelectionModel::setSelectedSubCommands(const std::optional<SubCommandSelection> &selection)
{
    m_selectedSubCommands = selection;
    emit selectedSubCommandsChanged();
    saveSelection();
}

void CommandSelectionModel::setSelectedModifiers(const QMap<QString, QList<Query>> &modifiers)
{
    m_selectedModifiers = modifiers;
    emit selectedModifiersChanged();
    saveSelection();
}

void CommandSelectionModel::saveSelection()
{
    // With no loaded catalogue or no command nothing is written, so choosing options before a
    // command leaves the stored choice untouched.
    if (!m_promptManager.isConfigLoaded() || !m_selectedCommand) {
        return;
    }
    std::optional<QStringList> subCommandKeys;
    // An absent sub-command selection is saved as absent and a present empty one as an empty list,
    // which restoreSelection later treats as no selection.
    if (m_selectedSubCommands) {
        subCommandKeys = QStringList();
        for (const Command &sub : m_selectedSubCommands->subCommands) {
            subCommandKeys->append(sub.key);
        }
    }
    QMap<QString, QStringList> modifierKeys;
    for (auto it = m_selectedModifiers.constBegin(); it != m_selectedModifiers.constEnd(); ++it) {
        // Categories with an empty entry are saved too, as empty key lists.
        modifierKeys.insert(it.key(), keysOf(it.value()));
    }
    m_promptManager.saveSelection(m_selectedCommand->key, subCommandKeys, modifierKeys);
}

void CommandSelectionModel::restoreSelection()
{
    if (!m_promptManager.isConfigLoaded() || m_promptManager.commandsArray().isEmpty()) {
        return;
    }
    // Read everything first: each assignment below saves and so overwrites the stored choice.
    const PromptManager::SavedSelection saved = m_promptManager.loadSelection();
    const auto &commands = m_promptManager.commands();

    // A missing or unknown command key falls back to the first command and ignores the saved
    // sub-commands. The saved options are still restored below from the copy already read.
    if (!saved.commandKey || !commands.contains(*saved.commandKey)) {
        setSelectedCommand(m_promptManager.commandsArray().first());
    } else {
        const Command command = commands.value(*saved.commandKey);
        setSelectedCommand(command);
        if (saved.subCommandKeys && command.subCommands) {
            // Sub-commands come back in catalogue order, not saved order, and keys the catalogue
            // no longer has drop out.
            QList<Command> kept;
            for (const Command &sub : *command.subCommands) {
                if (saved.subCommandKeys->contains(sub.key)) {
                    kept.append(sub);
                }
            }
            if (!kept.isEmpty()) {
                setSelectedSubCommands(SubCommandSelection{*saved.commandKey, kept});
            }
        }
    }

    const auto &categories = m_promptManager.modifierCategories();
    // Each restored category is merged into the current options and saved on its own, so three
    // categories cause three saves. Categories the catalogue lacks, or whose keys all went stale,
    // are skipped and keep whatever was already selected there.
    for (auto it = saved.modifierKeys.constBegin(); it != saved.modifierKeys.constEnd(); ++it) {
        const auto category = categories.constFind(it.key());
        if (category == categories.constEnd()) {
            continue;
        }
        QList<Query> kept;
        for (const Query &query : category->queries) {
            if (it.value().contains(query.key)) {
                kept.append(query);
            }
        }
        if (!kept.isEmpty()) {
            QMap<QString, QList<Query>> modifiers = m_selectedModifiers;
            modifiers.insert(it.key(), kept);
            setSelectedModifiers(modifiers);
        }
    }
}

QList<QPair<QString, Command>> CommandSelectionModel::availableCommands() const
{
    QList<QPair<QString, Command>> result;
    for (const Command &command : m_promptManager.commandsArray()) {
        result.append({command.key, command});
    }
    return result;
}

bool CommandSelectionModel::isCommandSelected(const QString &key) const
{
    return m_selectedCommand && m_selectedCommand->key == key;
}

void CommandSelectionModel::selectCommand(const QString &key)
{
    const auto found = m_promptManager.commands().constFind(key);
    if (found == m_promptManager.commands().constEnd()) {
        return;
    }
    setSelectedCommand(*found);
    // Setting then clearing means two saves: the first still carries the old sub-commands and the
    // second drops them.
    setSelectedSubCommands(std::nullopt);
}

void CommandSelectionModel::selectCommand(const QString &key, const QStringList &subCommandKeys)
{
    const auto found = m_promptManager.commands().constFind(key);
    // Only commands whose catalogue entry has a sub-command list qualify; a present but empty list
    // still qualifies and gives an empty selection.
    if (found == m_promptManager.commands().constEnd() || !found->subCommands) {
        return;
    }
    const Command command = *found;
    setSelectedCommand(command);
    QList<Command> chosen;
    for (const Command &sub : *command.subCommands) {
        if (subCommandKeys.contains(sub.key)) {
            chosen.append(sub);
        }
    }
    // An empty chosen list is stored as a present selection, which currentSubCommand treats as
    // nothing chosen.
    setSelectedSubCommands(SubCommandSelection{key, chosen});
}

QString CommandSelectionModel::displayTitle(const Command &command) const
{
    // For "translate" the chosen languages never replace the command's own title.
    if (command.key == kTranslate) {
        return command.displayTitle();
    }
    if (m_selectedSubCommands && m_selectedSubCommands->commandKey == command.key
        && !m_selectedSubCommands->subCommands.isEmpty()) {
        QString joined;
        for (const Command &sub : m_selectedSubCommands->subCommands) {
            // Titles are concatenated with no separator: sub-commands showing "e1 A" and "e2 B"
            // give "e1 Ae2 B".
            joined += sub.displayTitle();
        }
        return joined;
    }
    return command.displayTitle();
}

std::optional<Command> CommandSelectionModel::currentSubCommand() const
{
    // Only the first chosen sub-command counts as current, even when several are chosen.
    if (!m_selectedSubCommands || m_selectedSubCommands->subCommands.isEmpty()) {
        return std::nullopt;
    }
    return m_selectedSubCommands->subCommands.first();
}

bool CommandSelectionModel::needsSubCommandSelection() const
{
    if (!m_selectedCommand) {
        return false;
    }
    const auto found = m_promptManager.commands().constFind(m_selectedCommand->key);
    // Commands the catalogue no longer has, or whose sub-command list is missing or empty, never
    // wait for a choice.
    if (found == m_promptManager.commands().constEnd() || !found->subCommands || found->subCommands->isEmpty()) {
        return false;
    }
    return !currentSubCommand().has_value();
}

void CommandSelectionModel::pruneSubCommands()
{
    if (!m_selectedSubCommands) {
        return;
    }
    // The lookup uses the key stored with the selection rather than the selected command, so
    // pruning is against the command the sub-commands were chosen for.
    const auto found = m_promptManager.commands().constFind(m_selectedSubCommands->commandKey);
    if (found == m_promptManager.commands().constEnd() || !found->subCommands) {
        return;
    }
    QList<Command> remaining;
    for (const Command &selected : m_selectedSubCommands->subCommands) {
        const bool offered = std::any_of(found->subCommands->cbegin(), found->subCommands->cend(),
                                         [&selected](const Command &sub) { return sub.key == selected.key; });
        if (offered) {
            remaining.append(selected);
        }
    }
    // Equal sizes mean nothing was dropped; returning here avoids a signal and a save.
    if (remaining.size() == m_selectedSubCommands->subCommands.size()) {
        return;
    }
    if (remaining.isEmpty()) {
        setSelectedSubCommands(std::nullopt);
    } else {
        setSelectedSubCommands(SubCommandSelection{m_selectedSubCommands->commandKey, remaining});
    }
}

void CommandSelectionModel::toggleQuery(const Query &query, const QString &categoryKey)
{
    const auto category = m_promptManager.modifierCategories().constFind(categoryKey);
    if (category == m_promptManager.modifierCategories().constEnd()) {
        return;
    }
    // A first toggle in a category assigns twice, once to create the empty entry and once with the
    // result, so it emits and saves twice.
    if (!m_selectedModifiers.contains(categoryKey)) {
        QMap<QString, QList<Query>> modifiers = m_selectedModifiers;
        modifiers.insert(categoryKey, {});
        setSelectedModifiers(modifiers);
    }
    QMap<QString, QList<Query>> modifiers = m_selectedModifiers;
    QList<Query> &entry = modifiers[categoryKey];
    const auto existing = std::find_if(entry.begin(), entry.end(), [&query](const Query &q) { return q.key == query.key; });
    if (existing != entry.end()) {
        entry.erase(existing);
    } else if (!category->isMultiQueryAllowed) {
        entry = {query};
    } else {
        entry.append(query);
    }
    setSelectedModifiers(modifiers);
}

bool CommandSelectionModel::isQuerySelected(const QString &queryKey, const QString &categoryKey) const
{
    const auto entry = m_selectedModifiers.constFind(categoryKey);
    return entry != m_selectedModifiers.constEnd()
        && std::any_of(entry->cbegin(), entry->cend(), [&queryKey](const Query &q) { return q.key == queryKey; });
}

bool CommandSelectionModel::hasSelection(const QString &categoryKey) const
{
    const auto entry = m_selectedModifiers.constFind(categoryKey);
    return entry != m_selectedModifiers.constEnd() && !entry->isEmpty();
}

QMap<QueryCategory, QList<Query>> CommandSelectionModel::modifiersForRequest() const
{
    QMap<QueryCategory, QList<Query>> result;
    const auto &categories = m_promptManager.modifierCategories();
    for (auto it = m_selectedModifiers.constBegin(); it != m_selectedModifiers.constEnd(); ++it) {
        const auto category = categories.constFind(it.key());
        // Stale category keys and empty entries are left out; the options themselves are passed as
        // stored, without being checked against the catalogue.
        if (category != categories.constEnd() && !it.value().isEmpty()) {
            result.insert(*category, it.value());
        }
    }
    return result;
}

QString CommandSelectionModel::modifierSummary(const QueryCategory &category) const
{
    const QList<Query> chosen = m_selectedModifiers.value(category.key);
    if (chosen.isEmpty()) {
        return category.displayTitle();
    }
    QStringList titles;
    for (const Query &query : chosen) {
        titles.append(localized(query.title));
    }
    const QString joined = titles.join(QStringLiteral(", "));
    return joined.isEmpty() ? category.displayTitle() : joined;
}

QList<QPair<QString, QueryCategory>> CommandSelectionModel::availableModifierCategories() const
{
    const QString selectedKey = m_selectedCommand ? m_selectedCommand->key : QString();
    // With no command selected, every category except "stance" is offered.
    if (m_selectedCommand && (selectedKey == kTranslate || selectedKey == kGrammar)) {
        return {};
    }
    const bool isReply = m_selectedCommand && selectedKey == kReply;
    std::optional<QueryCategory> stance;
    QList<QPair<QString, QueryCategory>> others;
    for (const QueryCategory &category : m_promptManager.modifierCategoriesArray()) {
        if (category.key == kStance) {
            // Only the first "stance" category is taken; any others, and every stance for other
            // commands, are left out.
            if (isReply && !stance) {
                stance = category;
            }
            continue;
        }
        others.append({category.key, category});
    }
    if (stance) {
        // Stance goes in front, and the rest keep catalogue order.
        others.prepend({stance->key, *stance});
    }
    return others;
}

} // namespace brevilox

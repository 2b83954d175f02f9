#pragma once

#include "core/catalogue/PromptManager.h"

#include <QMap>
#include <QObject>

#include <optional>

namespace brevilox {

// What the user chose in the command panel: one command, possibly sub-commands of it (the target
// language of "translate") and options per modifier category. Every assignment of the three
// selections — also of an equal value — saves the choice through the catalogue at once.
// Keys are compared exactly everywhere. Used on the UI thread.
class CommandSelectionModel final : public QObject {
    Q_OBJECT
public:
    struct SubCommandSelection {
        QString commandKey;          // the command they were chosen for
        QList<Command> subCommands;
    };

    explicit CommandSelectionModel(PromptManager &promptManager, QObject *parent = nullptr);

    PromptManager &promptManager() const { return m_promptManager; }

    const std::optional<Command> &selectedCommand() const { return m_selectedCommand; }
    const std::optional<SubCommandSelection> &selectedSubCommands() const { return m_selectedSubCommands; }
    // Category key → chosen options in the order they were added; an entry may be empty.
    const QMap<QString, QList<Query>> &selectedModifiers() const { return m_selectedModifiers; }

    void setSelectedCommand(const std::optional<Command> &command);
    void setSelectedSubCommands(const std::optional<SubCommandSelection> &selection);
    void setSelectedModifiers(const QMap<QString, QList<Query>> &modifiers);

    // Saves the choice, unless the catalogue is not loaded or no command is selected.
    void saveSelection();
    // Restores the saved choice against the current catalogue, dropping what it no longer has;
    // an unknown saved command gives the first command.
    void restoreSelection();

    // Every command of the catalogue with its key, in catalogue order.
    QList<QPair<QString, Command>> availableCommands() const;
    bool isCommandSelected(const QString &key) const;
    // Selects a known command and clears the sub-commands; the options stay.
    void selectCommand(const QString &key);
    // Selects a known command that has sub-commands, with those of them named by `subCommandKeys`
    // (catalogue order, possibly none). A command without sub-commands selects nothing.
    void selectCommand(const QString &key, const QStringList &subCommandKeys);

    // The sub-commands' titles run together for a command with chosen sub-commands (never for
    // "translate"), else the command's own display title.
    QString displayTitle(const Command &command) const;
    std::optional<Command> currentSubCommand() const;
    // A sub-command must still be chosen before the command can run.
    bool needsSubCommandSelection() const;
    // Drops chosen sub-commands that the catalogue's command no longer offers.
    void pruneSubCommands();

    // Adds or removes an option (one replaces the other in a single-choice category).
    void toggleQuery(const Query &query, const QString &categoryKey);
    bool isQuerySelected(const QString &queryKey, const QString &categoryKey) const;
    bool hasSelection(const QString &categoryKey) const;
    // The non-empty selections of categories the catalogue knows, keyed by the catalogue's category.
    QMap<QueryCategory, QList<Query>> modifiersForRequest() const;
    // The chosen options' titles joined with ", ", or the category's display title.
    QString modifierSummary(const QueryCategory &category) const;
    // The categories the selected command offers: none for "translate" and "grammar"; "stance"
    // only for "reply", and then first.
    QList<QPair<QString, QueryCategory>> availableModifierCategories() const;

signals:
    void selectedCommandChanged();
    void selectedSubCommandsChanged();
    void selectedModifiersChanged();

private:
    PromptManager &m_promptManager;
    std::optional<Command> m_selectedCommand;
    std::optional<SubCommandSelection> m_selectedSubCommands;
    QMap<QString, QList<Query>> m_selectedModifiers;
};

} // namespace brevilox

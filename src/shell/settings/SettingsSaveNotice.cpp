/*
 * Watches a deduplicated list of settings stores and reduces them to one failure: the first store
 * in list order that reports one. update() compares that failure with the last one announced. It
 * emits changed() on any difference and emits raised() only for the first failure seen. A failure
 * that clears and then returns emits changed() again but never raised().
 */
#include "shell/settings/SettingsSaveNotice.h"

#include "core/i18n/Localization.h"

namespace brevilox {

SettingsSaveNotice::SettingsSaveNotice(const QList<SettingsStore *> &stores, QObject *parent) : QObject(parent)
{
    for (SettingsStore *store : stores) {
        // Null entries and repeats are skipped, so each store is queried and connected once.
        if (store == nullptr || m_stores.contains(store)) {
            continue;
        }
        m_stores.append(store);
        // Queued when a save on another thread finds it, so that listeners run on ours.
        connect(store, &SettingsStore::failureChanged, this, &SettingsSaveNotice::update);
    }
    QMetaObject::invokeMethod(this, &SettingsSaveNotice::update, Qt::QueuedConnection);
}

std::optional<SettingsStore::Failure> SettingsSaveNotice::failure() const
{
    // A store destroyed since leaves a null QPointer and is passed over.
    for (const QPointer<SettingsStore> &store : m_stores) {
        if (store) {
            if (std::optional<SettingsStore::Failure> failure = store->failure()) {
                return failure;
            }
        }
    }
    return std::nullopt;
}

QString SettingsSaveNotice::text() const
{
    const std::optional<SettingsStore::Failure> now = failure();
    return now ? textFor(*now) : QString();
}

QString SettingsSaveNotice::textFor(const SettingsStore::Failure &failure)
{
    using Kind = SettingsStore::Failure::Kind;
    switch (failure.kind) {
    case Kind::ReadOnlyFolder:
        return localizedFormat(QStringLiteral("mac.settings.notSaved.readOnly"), failure.path);
    case Kind::FileIsFolder:
        return localizedFormat(QStringLiteral("mac.settings.notSaved.fileIsFolder"), failure.path);
    case Kind::FolderIsFile:
        return localizedFormat(QStringLiteral("mac.settings.notSaved.folderIsFile"), failure.path);
    case Kind::Unreadable:
        return localizedFormat(QStringLiteral("mac.settings.notSaved.unreadable"), failure.path);
    case Kind::NotWritten:
        break;
    }
    // NotWritten, and any kind the switch does not name, gets the generic text.
    return localizedFormat(QStringLiteral("mac.settings.notSaved.failed"), failure.path);
}

void SettingsSaveNotice::update()
{
    const std::optional<SettingsStore::Failure> now = failure();
    // Equal values, including two empty ones, announce nothing.
    if (now == m_announced) {
        return;
    }
    m_announced = now;
    emit changed();
    if (now && !std::exchange(m_raised, true)) {
        emit raised();
    }
}

} // namespace brevilox

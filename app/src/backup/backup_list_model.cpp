/*
 * Serves a flat list of backup summaries to a QML list view and resets the model whenever the
 * contents are replaced. The text of a row is built from its summary when data() is asked for it,
 * and roleNames() gives the names a delegate reads it by.
 */
#include "backup/backup_list_model.h"

#include "backup/backup_opener.h"
#include "shell/database_location.h"

namespace vibeloom::app {

BackupListModel::BackupListModel(QObject* parent) : QAbstractListModel(parent) {}

void BackupListModel::set(std::vector<backup::BackupSummary> summaries) {
    beginResetModel();
    summaries_ = std::move(summaries);
    endResetModel();
    emit countChanged();
}

void BackupListModel::clear() {
    // An already empty list returns early, so views see no reset and countChanged is not sent
    // without a change.
    if (summaries_.empty())
        return;
    set({});
}

int BackupListModel::rowCount(const QModelIndex& parent) const {
    // Rows of a flat list have no children, so a valid parent reports zero.
    return parent.isValid() ? 0 : count();
}

QVariant BackupListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const backup::BackupSummary& summary = summaries_[static_cast<size_t>(index.row())];
    switch (role) {
        case DeviceNameRole:
            return backupDisplayName(summary);
        case LastBackupRole:
            return lastBackupText(summary);
        case FolderRole:
            return fromFilesystemPath(summary.folder);
        case EncryptedRole:
            return summary.encrypted;
        default:
            return {};
    }
}

QHash<int, QByteArray> BackupListModel::roleNames() const {
    return {{DeviceNameRole, "deviceName"},
            {LastBackupRole, "lastBackup"},
            {FolderRole, "folder"},
            {EncryptedRole, "encrypted"}};
}

}  // namespace vibeloom::app

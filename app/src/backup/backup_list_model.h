#pragma once
// The backups found in a chosen folder, as the backup sheet lists them. A
// folder can hold thousands (a PC that kept every phone's backups): rows are
// described only when the list view asks for them, so only the rows on
// screen cost anything.
#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <vector>

#include "backup/backup_folder.h"

namespace vibeloom::app {

class BackupListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by BackupOpener")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    enum Role { DeviceNameRole = Qt::UserRole + 1, LastBackupRole, FolderRole, EncryptedRole };

    explicit BackupListModel(QObject* parent = nullptr);

    void set(std::vector<backup::BackupSummary> summaries);
    void clear();

    int count() const { return static_cast<int>(summaries_.size()); }
    size_t size() const { return summaries_.size(); }
    const backup::BackupSummary& operator[](size_t index) const { return summaries_[index]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

  signals:
    void countChanged();

  private:
    std::vector<backup::BackupSummary> summaries_;
};

}  // namespace vibeloom::app

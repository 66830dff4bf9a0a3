/*
 * Serves a list of string-keyed maps to QML as a flat list model. The role names given at
 * construction double as map keys, numbered upwards from Qt::UserRole.
 */
#include "detail/stat_rows_model.h"

#include <utility>

namespace vibeloom::app {

StatRowsModel::StatRowsModel(QList<QByteArray> roles, QObject* parent)
    : QAbstractListModel(parent), roles_(std::move(roles)) {}

int StatRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant StatRowsModel::data(const QModelIndex& index, int role) const {
    // With roles title and subtitle, Qt::UserRole + 1 gives key 1, subtitle. Built-in roles such
    // as Qt::DisplayRole come out negative and yield an invalid QVariant.
    const int key = role - Qt::UserRole;
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || key < 0 || key >= roles_.size())
        return {};
    return rows_.at(index.row()).value(QString::fromLatin1(roles_.at(key)));
}

QHash<int, QByteArray> StatRowsModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int key = 0; key < roles_.size(); ++key) names.insert(Qt::UserRole + key, roles_.at(key));
    return names;
}

QVariantMap StatRowsModel::get(int row) const {
    return row >= 0 && row < count() ? rows_.at(row) : QVariantMap();
}

void StatRowsModel::setRows(const QVariantList& rows) {
    const int before = count();
    beginResetModel();
    rows_.clear();
    for (const QVariant& row : rows) rows_.append(row.toMap());
    endResetModel();
    // Emitted after the reset ends, so handlers already read the new rows.
    if (count() != before)
        emit countChanged();
}

}  // namespace vibeloom::app

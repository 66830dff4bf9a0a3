#pragma once
// One list of the detail screen (the message share, the reaction kinds, the
// advanced verdicts) as a list model: each row is a map from
// stat_rows_for_qml.h, and each of its keys is a role of the same name.
#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariantList>
#include <QVariantMap>

namespace vibeloom::app {

class StatRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by ChatDetailViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    StatRowsModel(QList<QByteArray> roles, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    // One row with all its roles; empty outside the list.
    Q_INVOKABLE QVariantMap get(int row) const;

    // Replaces every row: the views build their delegates afresh.
    void setRows(const QVariantList& rows);

  signals:
    void countChanged();

  private:
    QList<QByteArray> roles_;
    QList<QVariantMap> rows_;
};

}  // namespace vibeloom::app

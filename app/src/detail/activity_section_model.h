#pragma once
// The detail screen's activity state: the chat's rhythm for the chosen
// period, whether it is being computed, and the failure's text. Loaded in
// the second wave on the utility pool; a result of an earlier load, or for a
// screen that has gone, is dropped.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>

#include "stats/stats_period.h"

namespace vibeloom::app {

class AppContext;

class ActivitySectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by ChatDetailViewModel")
    // activityForQml's map; {hasData: false} until a load delivers.
    Q_PROPERTY(QVariantMap activity READ activity NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)

  public:
    explicit ActivitySectionModel(QObject* parent = nullptr);

    QVariantMap activity() const { return activity_; }
    bool loading() const { return loading_; }
    QString error() const { return error_; }
    bool hasError() const { return !error_.isNull(); }

    // No activity, no error, loading; drops whatever an earlier load delivers.
    void reset();
    // Starts the statistics source's activity for the period on the utility pool.
    void load(AppContext* context, int64_t chatId, const StatsPeriod& period);
    // Ends the loading state without a result (the first wave failed).
    void stopLoading();

  signals:
    void changed();

  private:
    uint64_t generation_ = 0;
    QVariantMap activity_;
    bool loading_ = true;
    QString error_;
};

}  // namespace vibeloom::app

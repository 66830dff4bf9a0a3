#pragma once
// The detail screen's activity state: the chat's rhythm for the chosen
// period, whether it is being computed, and the failure's text. Loaded with
// the first wave on the utility pool; a result of an earlier load, or for a
// screen that has gone, is dropped.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>

#include "shell/section_state.h"
#include "stats/stats_period.h"

namespace vibeloom::app {

class AppContext;
class DetailLoad;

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

    QVariantMap activity() const { return state_.value(); }
    bool loading() const { return state_.loading(); }
    QString error() const { return state_.error(); }
    bool hasError() const { return state_.hasError(); }

    // No activity, no error, loading; drops whatever an earlier load delivers.
    void reset();
    // Starts the load's activity on the utility pool.
    void load(AppContext* context, std::shared_ptr<DetailLoad> load);
    // Ends the loading state without a result (the first wave failed).
    void stopLoading();

  signals:
    void changed();

  private:
    uint64_t generation_ = 0;
    SectionState<QVariantMap> state_;
};

}  // namespace vibeloom::app

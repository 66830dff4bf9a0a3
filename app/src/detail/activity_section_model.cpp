#include "detail/activity_section_model.h"

#include "detail/activity_for_qml.h"
#include "shell/app_context.h"
#include "shell/background_task.h"

namespace vibeloom::app {
namespace {

QVariantMap noActivity() {
    return {{"hasData", false}};
}

}  // namespace

ActivitySectionModel::ActivitySectionModel(QObject* parent)
    : QObject(parent), activity_(noActivity()) {}

void ActivitySectionModel::reset() {
    ++generation_;
    activity_ = noActivity();
    error_ = QString();
    loading_ = true;
    emit changed();
}

void ActivitySectionModel::load(AppContext* context, int64_t chatId, const StatsPeriod& period) {
    const auto activity = context ? context->statsSource().activity : nullptr;
    if (!activity) {
        stopLoading();
        return;
    }
    const uint64_t generation = generation_;
    const auto database = context->database()->source();
    runInBackground(
        context->pools().utility(), this,
        [activity, chatId, database, period] {
            return activityForQml(activity(chatId, database, period));
        },
        [this, generation](const Outcome<QVariantMap>& outcome) {
            if (generation != generation_)
                return;
            if (outcome.value) {
                activity_ = *outcome.value;
            } else {
                error_ = outcome.error.isNull() ? QStringLiteral("") : outcome.error;
            }
            loading_ = false;
            emit changed();
        });
}

void ActivitySectionModel::stopLoading() {
    ++generation_;
    if (!loading_)
        return;
    loading_ = false;
    emit changed();
}

}  // namespace vibeloom::app

/*
 * Computes a chat's activity on the utility pool and converts it to QML's map there, so the GUI
 * side only stores it. reset() and stopLoading() raise the generation, while load() merely
 * captures it. A reset() therefore has to precede each load(), or an earlier result would still
 * match and be accepted.
 */
#include "detail/activity_section_model.h"

#include "detail/activity_for_qml.h"
#include "detail/chat_stats_source.h"
#include "shell/app_context.h"
#include "shell/background_task.h"

namespace vibeloom::app {
namespace {

QVariantMap noActivity() {
    return {{"hasData", false}};
}

}  // namespace

ActivitySectionModel::ActivitySectionModel(QObject* parent)
    : QObject(parent), state_(noActivity()) {}

void ActivitySectionModel::reset() {
    ++generation_;
    state_.reset();
    emit changed();
}

void ActivitySectionModel::load(AppContext* context, std::shared_ptr<DetailLoad> load) {
    if (!context || !load) {
        stopLoading();
        return;
    }
    const uint64_t generation = generation_;
    runInBackground(
        context->pools().utility(), this,
        [load] {
            const auto activity = load->activity();
            // A load without activity finishes normally with hasData false, not as an error.
            return activity ? activityForQml(*activity) : noActivity();
        },
        [this, generation](const Outcome<QVariantMap>& outcome) {
            if (generation != generation_)
                return;
            state_.finish(outcome);
            emit changed();
        });
}

void ActivitySectionModel::stopLoading() {
    ++generation_;
    if (!state_.loading())
        return;
    state_.stopLoading();
    emit changed();
}

}  // namespace vibeloom::app

/*
 * Loads one chat's personality profiles on the utility pool and holds them ready for QML.
 * Resetting clears the old state and starts a new generation, loading runs under the current one,
 * and stopping moves past it so that a late result is dropped.
 */
#include "personality_section_model.h"

#include "app_context.h"
#include "background_task.h"
#include "personality_for_qml.h"

namespace vibeloom::app {

PersonalitySectionModel::PersonalitySectionModel(QObject* parent) : QObject(parent) {}

void PersonalitySectionModel::reset() {
    ++generation_;
    profiles_.clear();
    error_ = QString();
    loading_ = true;
    emit changed();
}

void PersonalitySectionModel::load(AppContext* context, int64_t chatId) {
    if (!context) return;
    // Read without being raised, so call reset() before loading another chat; otherwise an earlier
    // load's result would still be accepted.
    const uint64_t generation = generation_;
    const auto profiles = context->personalitySource().profiles;
    const auto database = context->database()->source();
    runInBackground(
        context->pools().utility(), this, [profiles, chatId, database] { return profiles(chatId, database); },
        [this, generation](const Outcome<std::vector<PersonalityProfile>>& outcome) {
            if (generation != generation_) return;
            if (outcome.value) {
                profiles_ = profilesForQml(*outcome.value);
            } else {
                error_ = outcome.error.isNull() ? QStringLiteral("") : outcome.error;
            }
            loading_ = false;
            emit changed();
        });
}

void PersonalitySectionModel::stopLoading() {
    // Raised even when nothing is loading; changed() goes out only if loading_ really flips.
    ++generation_;
    if (!loading_) return;
    loading_ = false;
    emit changed();
}

}  // namespace vibeloom::app

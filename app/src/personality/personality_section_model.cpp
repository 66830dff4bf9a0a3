/*
 * Runs the profiles pipeline on the utility pool and publishes its outcome through one changed()
 * signal. load() either starts the work or parks it until consent is given, when
 * startWhenAllowed() calls it again with the remembered chat. generation_ ties a result to the
 * state it was started for: reset() and stopLoading() raise it, load() only copies it.
 */
#include "personality/personality_section_model.h"

#include "contacts/contact_name_cache.h"
#include "demo/demo_data.h"
#include "personality/personality_for_qml.h"
#include "shell/app_context.h"
#include "shell/background_task.h"

namespace vibeloom::app {

PersonalitySectionModel::PersonalitySectionModel(QObject* parent) : QObject(parent) {}

void PersonalitySectionModel::reset() {
    ++generation_;
    profiles_.reset();
    awaitingConsent_ = false;
    emit changed();
}

void PersonalitySectionModel::load(AppContext* context, int64_t chatId) {
    if (!context)
        return;
    if (context_ != context) {
        context_ = context;
        connect(context->modelConsent(), &ModelConsent::changed, this,
                &PersonalitySectionModel::startWhenAllowed);
    }
    chatId_ = chatId;
    // The demo's profiles are fixed text: nothing would be sent.
    if (chatId != demo::kDemoChatId && !context->modelConsent()->profilesAllowed()) {
        // reset() leaves the section loading, so the wait for consent has to end that state
        // itself.
        awaitingConsent_ = true;
        profiles_.stopLoading();
        emit changed();
        return;
    }
    awaitingConsent_ = false;
    profiles_.startLoading();
    emit changed();
    const uint64_t generation = generation_;
    const auto profiles = context->personalitySource().profiles;
    const auto database = context->database()->source();
    runInBackground(
        context->pools().utility(), this,
        [profiles, chatId, database] {
            // The version comes from the same snapshot the profiles were made with, so names that
            // change during the run are noticed by reloadIfNamesChanged().
            const DisplayNames names = ContactNameCache::shared().snapshot();
            return std::make_pair(profiles(chatId, names, database), names.version());
        },
        [this,
         generation](const Outcome<std::pair<std::vector<PersonalityProfile>, uint64_t>>& outcome) {
            if (generation != generation_)
                return;
            if (outcome.value) {
                profiles_.setValue(profilesForQml(outcome.value->first));
                namesVersion_ = outcome.value->second;
            } else {
                profiles_.setError(outcome.error);
            }
            profiles_.stopLoading();
            emit changed();
        });
}

void PersonalitySectionModel::reloadIfNamesChanged(AppContext* context, int64_t chatId) {
    if (profiles_.loading() || profiles_.value().isEmpty() ||
        namesVersion_ == ContactNameCache::shared().namesVersion())
        return;
    reset();
    load(context, chatId);
}

void PersonalitySectionModel::startWhenAllowed() {
    // The signal also fires for the life-analysis answer, hence the check of this one.
    if (awaitingConsent_ && context_ && context_->modelConsent()->profilesAllowed())
        load(context_, chatId_);
}

void PersonalitySectionModel::stopLoading() {
    // Raised before the early return, so a pending result is dropped even when nothing visible
    // changes.
    ++generation_;
    if (!profiles_.loading() && !awaitingConsent_)
        return;
    profiles_.stopLoading();
    awaitingConsent_ = false;
    emit changed();
}

}  // namespace vibeloom::app

/*
 * Resets the visible state, runs a life analysis on the utility pool and turns its outcome into a
 * map for QML or an error text. Showing the sheet comes before loading, and a load stops early
 * without a context or consent. Apart from the sheet's visibility, changes are announced through
 * stateChanged.
 */
#include "personality/your_profile_model.h"

#include "contacts/contact_name_cache.h"
#include "personality/personality_for_qml.h"
#include "personality/personality_screen_rules.h"
#include "shell/app_context.h"
#include "shell/background_task.h"
#include "shell/section_state.h"

namespace vibeloom::app {

YourProfileModel::YourProfileModel(QObject* parent) : QObject(parent) {}

void YourProfileModel::setShowingYourProfile(bool showing) {
    if (showing == showing_)
        return;
    showing_ = showing;
    emit showingYourProfileChanged();
}

QString YourProfileModel::subtitle() const {
    return personality_screen::lifeAnalysisSubtitle(
        hasAnalysis(), analysis_.value(QStringLiteral("messageCount")).toInt(),
        analysis_.value(QStringLiteral("dateRange")).toString());
}

void YourProfileModel::showYourProfile() {
    setShowingYourProfile(true);
    loadYourProfile();
}

void YourProfileModel::loadYourProfile() {
    analysis_.clear();
    error_ = QString();
    awaitingConsent_ = context_ && !context_->modelConsent()->lifeAnalysisAllowed();
    loading_ = !awaitingConsent_;
    emit stateChanged();
    if (!context_ || awaitingConsent_)
        return;

    // With two quick loads the first captures 1 and the second 2. When the first one ends, 1 no
    // longer matches, so it leaves the newer run's state alone.
    const uint64_t generation = ++generation_;
    const auto lifeAnalysis = context_->personalitySource().lifeAnalysis;
    const auto database = context_->database()->source();
    runInBackground(
        context_->pools().utility(), this,
        [lifeAnalysis, database] {
            return lifeAnalysis(ContactNameCache::shared().snapshot(), database);
        },
        [this, generation](const Outcome<std::optional<LifeAnalysis>>& outcome) {
            if (generation != generation_)
                return;
            if (outcome.value) {
                // A run can succeed and still hold no analysis: analysis_ then stays empty and no
                // error is set.
                if (*outcome.value)
                    analysis_ = lifeAnalysisForQml(**outcome.value);
            } else {
                error_ = failureShown(outcome.error);
            }
            loading_ = false;
            emit stateChanged();
        });
}

}  // namespace vibeloom::app

/*
 * Passes two separate yes/no answers through to Preferences and keeps no copy, so a getter always
 * reports what Preferences holds now.
 */
#include "personality/model_consent.h"

#include "gateway/deployment_settings.h"
#include "personality/gateway_setup.h"
#include "platform/preferences.h"

namespace vibeloom::app {
namespace {

const QString kProfiles = QStringLiteral("profiles");
const QString kLifeAnalysis = QStringLiteral("lifeAnalysis");

}  // namespace

ModelConsent::ModelConsent(Preferences* preferences, QObject* parent)
    : QObject(parent), preferences_(preferences) {
    // One signal serves both properties, so a change to either answer makes QML read both again.
    connect(preferences_, &Preferences::languageModelConsentChanged, this, &ModelConsent::changed);
}

bool ModelConsent::profilesAllowed() const {
    return preferences_->languageModelConsent(kProfiles);
}

void ModelConsent::setProfilesAllowed(bool allowed) {
    preferences_->setLanguageModelConsent(kProfiles, allowed);
}

bool ModelConsent::lifeAnalysisAllowed() const {
    return preferences_->languageModelConsent(kLifeAnalysis);
}

void ModelConsent::setLifeAnalysisAllowed(bool allowed) {
    preferences_->setLanguageModelConsent(kLifeAnalysis, allowed);
}

QString ModelConsent::gatewayHost() const {
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // argument.
    return app::gatewayHost(deploymentSettings().gateway);
}

}  // namespace vibeloom::app

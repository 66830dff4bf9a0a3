#pragma once
// Profiles and the life analysis as the personality screens' QML reads them.
#include <QVariantList>
#include <QVariantMap>
#include <vector>

#include "life_analysis/life_analysis.h"
#include "personality/personality_profile.h"

namespace vibeloom::app {

// {id, name, messageCount, messagesText "42 msgs", descriptor, warmth,
//  expressiveness, verbosity, curiosity, enthusiasm, lexicalRichness}
QVariantMap profileForQml(const PersonalityProfile& profile);
QVariantList profilesForQml(const std::vector<PersonalityProfile>& profiles);

// The fields of LifeAnalysis under their own names.
QVariantMap lifeAnalysisForQml(const LifeAnalysis& analysis);

}  // namespace vibeloom::app

#pragma once
// The demo chat's personality profiles (chat id -1).
#include <vector>

#include "demo/demo_data.h"
#include "personality/personality_profile.h"

namespace vibeloom::inline personality {

// Six profiles with fresh ids and message counts drawn from 50...500.
std::vector<PersonalityProfile> demoPersonalityProfiles();

}  // namespace vibeloom::inline personality

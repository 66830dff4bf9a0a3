/*
 * Forwards each QML call to the function of the same name in personality_screen, so the rules are
 * written down once.
 */
#include "personality/personality_screen_rules_qml.h"

#include "personality/personality_screen_rules.h"

namespace vibeloom::app {

namespace rules = personality_screen;

// bodyFor() converts between the two enums by number, so their values must agree. Reordering one
// of them alone stops the build here instead of showing the wrong body.
static_assert(int(PersonalityScreenRules::Loading) == int(rules::Body::loading) &&
              int(PersonalityScreenRules::Error) == int(rules::Body::error) &&
              int(PersonalityScreenRules::Empty) == int(rules::Body::empty) &&
              int(PersonalityScreenRules::Content) == int(rules::Body::content));

int PersonalityScreenRules::bodyFor(bool isLoading, bool hasError, bool isEmpty) const {
    return static_cast<int>(rules::bodyFor(isLoading, hasError, isEmpty));
}

double PersonalityScreenRules::traitFill(double value) const {
    return rules::traitFill(value);
}

QString PersonalityScreenRules::stageText(int elapsed) const {
    return rules::stageText(elapsed);
}

QString PersonalityScreenRules::remainingText(int elapsed) const {
    return rules::remainingText(elapsed);
}

}  // namespace vibeloom::app

#pragma once
#include <string>

namespace vibeloom::inline personality {

// One member of one chat: six trait scores in [0, 1] and the model's descriptor.
struct PersonalityProfile {
    std::string id;  // random UUID, new for every profile built
    std::string name;
    int messageCount = 0;
    double warmth = 0;
    double expressiveness = 0;
    double verbosity = 0;
    double curiosity = 0;
    double enthusiasm = 0;
    double lexicalRichness = 0;
    std::string descriptor;
};

}  // namespace vibeloom::inline personality

#pragma once
// How a name goes into a composed text. The texts are defined with the names
// as they are (the CLI prints them so); a screen isolates each name as its own
// bidirectional run, so a right-to-left name cannot reorder the text around it.
#include <string>

namespace vibeloom::text {

using NameInsertion = std::string (*)(const std::string& name);

std::string plainName(const std::string& name);

// U+2068 FIRST STRONG ISOLATE, the name, U+2069 POP DIRECTIONAL ISOLATE.
std::string isolatedName(const std::string& name);

}  // namespace vibeloom::text

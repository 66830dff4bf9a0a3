#pragma once
#include <string>

namespace vibeloom::text {

// A random (version 4) UUID in upper-case canonical form, from a generator
// seeded by the operating system.
std::string makeUuid();

// Uniform integer in [low, high] from the same generator.
long long randomInteger(long long low, long long high);

}  // namespace vibeloom::text

#pragma once
// Property lists that cost a parser without limits far more than their
// size: shared references that double at each level, and nesting deep
// enough to overflow a recursive parser's stack.
#include <cstdint>
#include <string>
#include <vector>

namespace vibeloom::testing {

// A binary list from its objects, each already encoded (marker and body,
// references `refSize` bytes wide); object 0 is the top.
std::string binaryPlist(const std::vector<std::string>& objects, int refSize = 4);
// Helpers for binaryPlist's objects.
std::string binaryRef(uint64_t object, int refSize = 4);
std::string binaryArray(const std::vector<uint64_t>& refs, int refSize = 4);
std::string binaryAscii(const std::string& text);

// A dictionary whose value is an array of two references to the next array,
// `levels` deep: 2^levels nodes once each reference is copied.
std::string referenceBomb(int levels);
// `depth` arrays, each holding the next.
std::string deepBinaryPlist(int depth);
std::string deepXmlPlist(int depth);

struct HostilePlist {
    const char* name;
    std::string bytes;
};
// The three above at the sizes that broke an unbounded reader.
std::vector<HostilePlist> hostilePlists();

}  // namespace vibeloom::testing

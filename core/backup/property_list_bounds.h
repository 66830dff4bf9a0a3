#pragma once
// What a property list would build, checked before any parser sees it. The
// parser copies an object each time a binary list refers to it, and recurses
// once per level of either format, so a few bytes can ask for gigabytes or a
// stack overflow; these limits keep far above any real backup's lists
// (Manifest.plist and Info.plist are kilobytes, a file record is a few
// hundred bytes, none nests more than a handful of levels).
#include <cstddef>
#include <optional>
#include <span>

namespace vibeloom::backup {

struct PropertyListLimits {
    std::size_t depth = 64;        // containers inside containers
    std::size_t nodes = 250'000;   // every value and key, a shared one each time it is reached
    std::size_t bytes = 64 << 20;  // strings and data, likewise
};

enum class PropertyListFormat { Binary, Xml };

// The format the bytes are in when they are a binary ("bplist00") or XML
// property list that stays within the limits; empty otherwise. Refuses what
// real lists never hold and a sound check could not follow: in XML,
// comments, CDATA and DTD subsets, names outside the plist vocabulary and
// tags that do not close in order; in binary, references or offsets outside
// the file and objects of unknown kinds. Takes time and memory in proportion
// to the input and the limits, and no recursion.
std::optional<PropertyListFormat> checkPropertyListBounds(std::span<const unsigned char> bytes,
                                                          const PropertyListLimits& limits = {});

}  // namespace vibeloom::backup

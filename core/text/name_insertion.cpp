/*
 * Offers two interchangeable ways to write a name, both matching the NameInsertion signature.
 */
#include "text/name_insertion.h"

namespace vibeloom::text {

std::string plainName(const std::string& name) {
    return name;
}

std::string isolatedName(const std::string& name) {
    return "\u2068" + name + "\u2069";
}

}  // namespace vibeloom::text

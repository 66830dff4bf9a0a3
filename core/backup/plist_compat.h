#pragma once

#include <plist/plist.h>

#include <cstdint>

// libplist 2.6 changed how a property list is parsed from memory and how the
// memory of an encoded one is freed; the rest of the code calls these instead
// and builds against either version.
namespace vibeloom::backup {

// Sets *root to the parsed binary or XML property list, or to nullptr. Other
// formats newer libplist versions detect (JSON, OpenStep) are refused, as
// older versions do.
void plistFromMemory(const char* bytes, uint32_t length, plist_t* root);

// Frees what plist_to_bin or plist_to_xml allocated.
void plistMemFree(char* encoded);

}  // namespace vibeloom::backup

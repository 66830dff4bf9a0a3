/*
 * Hides libplist's differing calls behind two functions, with the variant chosen by macros at
 * compile time.
 */
#include "backup/plist_compat.h"

namespace vibeloom::backup {

void plistFromMemory(const char* bytes, uint32_t length, plist_t* root) {
#ifdef VIBELOOM_PLIST_FROM_MEMORY_TELLS_FORMAT
    plist_format_t format = PLIST_FORMAT_NONE;
    plist_from_memory(bytes, length, root, &format);
    if (*root && format != PLIST_FORMAT_BINARY && format != PLIST_FORMAT_XML) {
        // The tree is already built when the format becomes known, so a refused one must be freed
        // before the pointer is cleared.
        plist_free(*root);
        *root = nullptr;
    }
#else
    plist_from_memory(bytes, length, root);
#endif
}

void plistMemFree(char* encoded) {
#ifdef VIBELOOM_PLIST_HAS_MEM_FREE
    plist_mem_free(encoded);
#else
    // Both allocate with malloc in these versions; either frees both.
    plist_to_bin_free(encoded);
#endif
}

}  // namespace vibeloom::backup

// libFuzzer entry: whatever the bounds check lets through, libplist must
// build within those bounds (each shared reference a copy of its own), so
// the check is sound for the parser behind it.
#include <plist/plist.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

#include "backup/property_list.h"

namespace {

using vibeloom::backup::PropertyList;
using vibeloom::backup::PropertyListLimits;

// Small limits, so that inputs a fuzzer finds reach them.
constexpr PropertyListLimits kLimits{12, 2000, 1 << 16};

struct Built {
    std::size_t nodes = 0, depth = 0, bytes = 0;
};

Built measure(plist_t root) {
    Built built;
    std::vector<std::pair<plist_t, std::size_t>> pending{{root, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        ++built.nodes;
        built.depth = std::max(built.depth, depth);
        uint64_t length = 0;
        switch (plist_get_node_type(node)) {
            case PLIST_ARRAY:
                for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
                    pending.push_back({plist_array_get_item(node, i), depth + 1});
                break;
            case PLIST_DICT: {
                plist_dict_iter iter = nullptr;
                plist_dict_new_iter(node, &iter);
                for (;;) {
                    char* key = nullptr;
                    plist_t value = nullptr;
                    plist_dict_next_item(node, iter, &key, &value);
                    if (!value) {
                        std::free(key);
                        break;
                    }
                    built.nodes += 1;  // the key
                    for (const char* c = key; c && *c; ++c) ++built.bytes;
                    std::free(key);
                    pending.push_back({value, depth + 1});
                }
                std::free(iter);
                break;
            }
            case PLIST_STRING:
                plist_get_string_ptr(node, &length);
                built.bytes += length;
                break;
            case PLIST_DATA:
                plist_get_data_ptr(node, &length);
                built.bytes += length;
                break;
            default:
                break;
        }
    }
    return built;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto list = PropertyList::parse(std::span<const unsigned char>(data, size), kLimits);
    if (!list)
        return 0;
    const Built built = measure(list->root());
    // An XML list's outermost value may stand without a <plist>, one level
    // the check does not see.
    if (built.nodes > kLimits.nodes || built.depth > kLimits.depth + 1 ||
        built.bytes > kLimits.bytes) {
        __builtin_trap();
    }
    return 0;
}

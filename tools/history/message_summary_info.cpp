/*
 * Builds the binary property lists stored for an unsent or an edited one-part message. Both
 * builders start from a dictionary owned by a Plist, describe the single body part, add either the
 * retracted part or the edit history, and serialise the finished tree to a byte string.
 */
#include "message_summary_info.h"

#include <plist/plist.h>

#include <memory>
#include <stdexcept>

namespace vibeloom::history {
namespace {

struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Plist = std::unique_ptr<void, PlistFree>;

plist_t partsOfOneText(size_t textLength) {
    plist_t part = plist_new_dict();
    // Setting an item hands it to its parent, so the raw child nodes are not freed here; freeing
    // the root releases the whole tree.
    plist_dict_set_item(part, "lo", plist_new_uint(0));
    plist_dict_set_item(part, "le", plist_new_uint(textLength));
    plist_t parts = plist_new_dict();
    plist_dict_set_item(parts, "0", part);
    return parts;
}

std::string binary(const Plist& root) {
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    if (!bytes)
        throw std::runtime_error("cannot encode a message summary");
    // The explicit length keeps zero bytes inside the binary data.
    std::string out(bytes, length);
    plist_to_bin_free(bytes);
    return out;
}

}  // namespace

std::string unsentSummaryInfo(size_t textLength) {
    Plist root(plist_new_dict());
    plist_dict_set_item(root.get(), "otr", partsOfOneText(textLength));
    plist_t retracted = plist_new_array();
    plist_array_append_item(retracted, plist_new_uint(0));
    plist_dict_set_item(root.get(), "rp", retracted);
    return binary(root);
}

std::string editedSummaryInfo(const std::vector<std::pair<int64_t, std::string>>& versions,
                              size_t textLength) {
    Plist root(plist_new_dict());
    plist_dict_set_item(root.get(), "otr", partsOfOneText(textLength));
    plist_t history = plist_new_array();
    // Nothing is sorted here: entries keep the caller's order, so two versions give a two-entry
    // array under part "0", the original first.
    for (const auto& [date, body] : versions) {
        plist_t entry = plist_new_dict();
        plist_dict_set_item(entry, "d", plist_new_uint(static_cast<uint64_t>(date)));
        plist_dict_set_item(entry, "t", plist_new_data(body.data(), body.size()));
        plist_array_append_item(history, entry);
    }
    plist_t edits = plist_new_dict();
    plist_dict_set_item(edits, "0", history);
    plist_dict_set_item(root.get(), "ec", edits);
    return binary(root);
}

}  // namespace vibeloom::history

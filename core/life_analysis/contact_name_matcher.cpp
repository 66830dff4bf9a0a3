/*
 * Builds a search automaton from the folded names and runs texts through it one UTF-16 code unit
 * at a time. The constructor adds every name to a trie rooted at node 0, then link gives the nodes
 * their fallbacks; after construction the object is only read. walk folds a text and passes the
 * node reached after each unit to foundIn, which stops at the first match, or to collectFound,
 * which goes on to the end. marksOf follows trie edges alone, since it looks up whole names.
 */
#include "life_analysis/contact_name_matcher.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace vibeloom::inline life_analysis {
namespace {

bool isAscii(std::string_view s) {
    // char may be signed, so without the cast a UTF-8 byte such as 0xC3 would be negative and pass
    // as ASCII.
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// NFC then case folding, like localizedCaseInsensitiveContains. ASCII text is
// already in NFC and folds to lower case, so it skips ICU.
std::u16string folded(std::string_view text) {
    if (isAscii(text)) {
        std::u16string out(text.size(), u'\0');
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            out[i] = static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU normalizer unavailable");
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString normalized = nfc->normalize(source, status);
    if (U_FAILURE(status))
        normalized = source;
    normalized.foldCase();
    return std::u16string(normalized.getBuffer(), normalized.getBuffer() + normalized.length());
}

}  // namespace

ContactNameMatcher::ContactNameMatcher(const std::vector<std::string>& names) : nodes_(1) {
    for (const auto& name : names) {
        const std::u16string key = folded(name);
        if (!key.empty())
            add(key);
    }
    // Fallbacks point into the finished trie, so every name has to be added before this.
    link();
    for (size_t unit = 0; unit < kRootTableSize; ++unit) {
        rootTable_[unit] = std::max(child(0, static_cast<char16_t>(unit)), 0);
    }
}

int ContactNameMatcher::child(int node, char16_t unit) const {
    const auto& next = nodes_[static_cast<size_t>(node)].next;
    const auto it = std::lower_bound(next.begin(), next.end(), unit,
                                     [](const auto& edge, char16_t u) { return edge.first < u; });
    return it != next.end() && it->first == unit ? it->second : -1;
}

void ContactNameMatcher::add(const std::u16string& foldedName) {
    int node = 0;
    for (char16_t unit : foldedName) {
        int next = child(node, unit);
        if (next < 0) {
            // The index is taken before the node is appended, and the edge list is looked up
            // after, because growing nodes_ may move every node.
            next = static_cast<int>(nodes_.size());
            nodes_.emplace_back();
            auto& edges = nodes_[static_cast<size_t>(node)].next;
            const auto at =
                std::lower_bound(edges.begin(), edges.end(), unit,
                                 [](const auto& edge, char16_t u) { return edge.first < u; });
            edges.insert(at, {unit, next});
        }
        node = next;
    }
    Node& end = nodes_[static_cast<size_t>(node)];
    end.endsName = true;
    // Names that fold alike share the first one's id: Anna, ANNA, Bo get 0, 0, 1, and names_ ends
    // at 2.
    if (end.name < 0)
        end.name = names_++;
}

// Goes breadth first, so a node's fallback, which is always shallower, is complete before the node
// reads from it. With the names hanna and ann, the node for hann falls back to ann: it gets
// endsName and has ann as its output, although no name of its own ends there.
void ContactNameMatcher::link() {
    std::deque<int> queue;
    for (const auto& [unit, next] : nodes_[0].next) queue.push_back(next);
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        for (const auto& [unit, next] : nodes_[static_cast<size_t>(node)].next) {
            int fallback = nodes_[static_cast<size_t>(node)].fallback;
            while (fallback != 0 && child(fallback, unit) < 0)
                fallback = nodes_[static_cast<size_t>(fallback)].fallback;
            const int target = child(fallback, unit);
            auto& entry = nodes_[static_cast<size_t>(next)];
            entry.fallback = target >= 0 && target != next ? target : 0;
            const Node& fallbackNode = nodes_[static_cast<size_t>(entry.fallback)];
            entry.endsName = entry.endsName || fallbackNode.endsName;
            entry.output = fallbackNode.name >= 0 ? entry.fallback : fallbackNode.output;
            queue.push_back(next);
        }
    }
}

int ContactNameMatcher::advance(int node, char16_t unit) const {
    // The root answers for itself, with 0 when no name starts with unit, which also ends the loop
    // below.
    if (node == 0)
        return unit < kRootTableSize ? rootTable_[unit] : std::max(child(0, unit), 0);
    int next = child(node, unit);
    while (next < 0 && node != 0) {
        node = nodes_[static_cast<size_t>(node)].fallback;
        next = node == 0 ? advance(0, unit) : child(node, unit);
    }
    return std::max(next, 0);
}

template <typename Visit>
void ContactNameMatcher::walk(std::string_view text, Visit visit) const {
    int node = 0;
    if (isAscii(text)) {  // folds to lower case: no need to build the folded text
        for (char c : text) {
            node = advance(node, static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
            if (!visit(node))
                return;
        }
        return;
    }
    for (char16_t unit : folded(text)) {
        node = advance(node, unit);
        if (!visit(node))
            return;
    }
}

bool ContactNameMatcher::foundIn(std::string_view text) const {
    if (empty())
        return false;
    bool found = false;
    walk(text, [&](int node) {
        // endsName covers the fallbacks too, so one flag tells whether some name ends at this
        // unit.
        found = nodes_[static_cast<size_t>(node)].endsName;
        return !found;
    });
    return found;
}

void ContactNameMatcher::collectFound(std::string_view text, std::vector<bool>& found) const {
    if (empty())
        return;
    // Marks already set stay, so one vector can gather the names found over several texts.
    found.resize(static_cast<size_t>(names_), false);
    walk(text, [&](int node) {
        // A longer match hides shorter names ending at the same unit; the output chain visits
        // those and stops at -1.
        for (int at = node; at > 0; at = nodes_[static_cast<size_t>(at)].output) {
            const Node& entry = nodes_[static_cast<size_t>(at)];
            if (entry.name >= 0)
                found[static_cast<size_t>(entry.name)] = true;
        }
        return true;
    });
}

std::optional<std::vector<bool>> ContactNameMatcher::marksOf(
    const std::vector<std::string>& names) const {
    std::vector<bool> marks(static_cast<size_t>(names_), false);
    for (const std::string& name : names) {
        const std::u16string key = folded(name);
        if (key.empty())
            continue;
        int node = 0;
        for (char16_t unit : key) {
            node = child(node, unit);
            if (node < 0)
                return std::nullopt;
        }
        // A key that is only the start of a name, such as ann where just anna was added, ends on a
        // node without an id.
        const int id = nodes_[static_cast<size_t>(node)].name;
        if (id < 0)
            return std::nullopt;
        marks[static_cast<size_t>(id)] = true;
    }
    return marks;
}

}  // namespace vibeloom::inline life_analysis

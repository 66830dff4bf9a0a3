#pragma once
// Finds whether a text contains any of many contact names, case ignored the
// way text::localizedCaseInsensitiveContains ignores it (NFC, then Unicode
// case folding), in one pass over the text however many names there are.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vibeloom::inline life_analysis {

class ContactNameMatcher {
  public:
    // Empty names never match, as with localizedCaseInsensitiveContains.
    explicit ContactNameMatcher(const std::vector<std::string>& names);

    // Same answer as any_of(names, localizedCaseInsensitiveContains(text, name)).
    bool foundIn(std::string_view text) const;
    bool empty() const { return nodes_.size() == 1; }

    // Marks in `found` (indexed by name, as folded, in the order first given)
    // every name the text contains.
    void collectFound(std::string_view text, std::vector<bool>& found) const;
    // The same marks for `names`, each of which must be one of this
    // matcher's; nullopt when one is not.
    std::optional<std::vector<bool>> marksOf(const std::vector<std::string>& names) const;

  private:
    // An Aho-Corasick automaton over UTF-16 code units of the folded names.
    struct Node {
        std::vector<std::pair<char16_t, int>> next;  // sorted by code unit
        int fallback = 0;
        bool endsName = false;  // here or at a fallback
        int name = -1;          // the folded name ending exactly here
        int output = -1;        // the nearest fallback where a name ends
    };

    int child(int node, char16_t unit) const;  // -1 when there is no edge
    int advance(int node, char16_t unit) const;
    void add(const std::u16string& foldedName);
    template <typename Visit>
    void walk(std::string_view text, Visit visit) const;  // visit(node) until it says stop
    void link();

    std::vector<Node> nodes_;
    int names_ = 0;
    // Most units leave the root at once; a table answers those without a search.
    static constexpr size_t kRootTableSize = 128;
    std::array<int, kRootTableSize> rootTable_{};
};

}  // namespace vibeloom::inline life_analysis

#pragma once
// Word and emoji valences for the sentiment scorer, on the VADER scale of
// -4 (most negative) to 4 (most positive).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vibeloom::inline personality {

class SentimentLexicon {
  public:
    // Parses lexicon text: one entry a line, the token and its mean valence
    // separated by a tab (further tab-separated fields are ignored). Lines
    // that do not parse are skipped; a later duplicate wins.
    static SentimentLexicon parse(std::string_view text);

    // Reads and parses a lexicon file; throws std::runtime_error when it
    // cannot be read or holds no entry.
    static SentimentLexicon load(const std::filesystem::path& file);

    // The VADER lexicon that ships with the program, read once on first use
    // from any thread. Throws std::runtime_error when it cannot be found
    // (see lexiconSearchPaths); a later call tries again.
    static const SentimentLexicon& shared();

    // Where shared() looks, in order: the installed data folder relative to
    // the executable, then, for programs in the build folder, the sources.
    static std::vector<std::filesystem::path> lexiconSearchPaths();

    // The file shared() reads: the first search path that exists, else the
    // first one, where it should be; empty when the program's own location
    // is unknown.
    static std::filesystem::path lexiconLocation();

    // Valence of a lowercased token, or nothing when it is not an entry.
    std::optional<double> wordValence(std::string_view lowercased) const;

    // Valence of an emoji by its first scalar (modifiers and variation
    // selectors do not change it), or nothing for an emoji without sentiment.
    static std::optional<double> emojiValence(char32_t base);

    size_t size() const { return words_.size(); }

  private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, double, Hash, std::equal_to<>> words_;
};

}  // namespace vibeloom::inline personality

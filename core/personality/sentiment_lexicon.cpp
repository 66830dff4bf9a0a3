/*
 * Gives words and emoji a valence for the sentiment scorer. Word entries come from a tab-separated
 * file: shared() asks lexiconLocation() for a path, load() reads it and parse() fills the hash map
 * that wordValence() searches. parse() skips lines it cannot use, while load() and shared() throw,
 * so a lexicon that load() returns holds at least one entry. The emoji table is compiled in, so
 * emojiValence() needs neither a file nor an instance.
 */
#include "personality/sentiment_lexicon.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

#include "files/regular_file.h"
#include "files/running_program.h"
#include "text/decimal_number.h"

namespace vibeloom::inline personality {
namespace {

constexpr std::string_view kLexiconFileName = "vader_lexicon.txt";
// The shipped file is about 430 KB; anything far larger is not it.
constexpr std::size_t kMaxLexiconBytes = 64u << 20;

// Our own valences for common emoji: the word lexicon has emoticons but no
// emoji, and chat sentiment leans on them heavily.
constexpr std::array<std::pair<char32_t, double>, 75> kEmojiValences{{
    {U'\U0001F600', 2.2},  {U'\U0001F603', 2.3},  {U'\U0001F604', 2.3},  {U'\U0001F601', 2.2},
    {U'\U0001F606', 2.0},  {U'\U0001F605', 1.0},  {U'\U0001F923', 2.3},  {U'\U0001F602', 2.0},
    {U'\U0001F642', 1.3},  {U'\U0001F60A', 2.4},  {U'\U0001F607', 1.9},  {U'\U0001F970', 3.0},
    {U'\U0001F60D', 3.0},  {U'\U0001F929', 2.8},  {U'\U0001F618', 2.5},  {U'\U0001F617', 1.6},
    {U'\U0001F619', 1.8},  {U'\U0001F61A', 1.9},  {U'\U0001F60B', 1.8},  {U'\U0001F60E', 1.7},
    {U'\U0001F917', 2.3},  {U'\U0001F973', 2.8},  {U'\U0001F60C', 1.4},  {U'\U0001F979', 1.5},
    {U'\u263A', 2.0},      {U'\u2764', 3.0},      {U'\U0001F495', 2.9},  {U'\U0001F496', 3.0},
    {U'\U0001F497', 2.8},  {U'\U0001F493', 2.7},  {U'\U0001F49E', 2.8},  {U'\U0001F498', 2.5},
    {U'\U0001F499', 2.6},  {U'\U0001F49A', 2.6},  {U'\U0001F49B', 2.6},  {U'\U0001F49C', 2.6},
    {U'\U0001F9E1', 2.6},  {U'\U0001F90D', 2.4},  {U'\U0001F44D', 1.8},  {U'\U0001F44F', 2.0},
    {U'\U0001F64C', 2.2},  {U'\U0001F64F', 1.5},  {U'\U0001F4AF', 2.0},  {U'\U0001F389', 2.6},
    {U'\U0001F38A', 2.3},  {U'\u2728', 1.4},      {U'\U0001F525', 1.8},  {U'\U0001F4AA', 1.6},
    {U'\U0001F44E', -1.8}, {U'\U0001F622', -2.2}, {U'\U0001F62D', -1.2}, {U'\U0001F61E', -2.1},
    {U'\U0001F614', -1.8}, {U'\U0001F61F', -1.7}, {U'\U0001F615', -1.2}, {U'\U0001F641', -1.6},
    {U'\u2639', -1.9},     {U'\U0001F623', -1.8}, {U'\U0001F616', -2.0}, {U'\U0001F62B', -2.0},
    {U'\U0001F629', -1.8}, {U'\U0001F624', -1.5}, {U'\U0001F620', -2.6}, {U'\U0001F621', -2.9},
    {U'\U0001F92C', -3.0}, {U'\U0001F494', -2.6}, {U'\U0001F630', -2.0}, {U'\U0001F628', -2.1},
    {U'\U0001F631', -1.8}, {U'\U0001F612', -1.7}, {U'\U0001F644', -1.3}, {U'\U0001F922', -2.2},
    {U'\U0001F92E', -2.5}, {U'\U0001F4A9', -1.5}, {U'\U0001F613', -1.4},
}};

std::optional<double> parseValence(std::string_view field) {
    return text::parseDecimal(field);
}

// An error becomes an empty path, which lexiconSearchPaths() takes to mean that the location is
// unknown.
std::filesystem::path executableDirectory() {
    std::error_code ec;
    const std::filesystem::path exe = files::runningProgramPath(ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// Programs run from the build folder read the data from the sources.
bool insideBuildTree(const std::filesystem::path& dir) {
    if (dir.empty())
        return false;
    const std::filesystem::path tree(VIBELOOM_BUILD_TREE);
    // Compares whole path components, so with a tree of /src/build the folder /src/build/bin lies
    // inside and /src/build2 does not. dir is inside when the comparison runs through all of tree.
    const auto [treeEnd, dirAt] = std::mismatch(tree.begin(), tree.end(), dir.begin(), dir.end());
    return treeEnd == tree.end();
}

}  // namespace

SentimentLexicon SentimentLexicon::parse(std::string_view text) {
    SentimentLexicon lexicon;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // npos has to be handled apart: npos + 1 wraps to 0, which would hand back the same last
        // line for ever.
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        const size_t tab = line.find('\t');
        // A line needs a non-empty token with a tab after it; blank lines drop out here as well.
        if (tab == 0 || tab == std::string_view::npos)
            continue;
        std::string_view rest = line.substr(tab + 1);
        // With a single tab, find() gives npos and the field runs to the end of the line. From
        // good, tab, 1.9, tab, 0.9 the valence is 1.9 and the rest is dropped.
        const std::optional<double> valence = parseValence(rest.substr(0, rest.find('\t')));
        if (!valence)
            continue;
        lexicon.words_.insert_or_assign(std::string(line.substr(0, tab)), *valence);
    }
    return lexicon;
}

SentimentLexicon SentimentLexicon::load(const std::filesystem::path& file) {
    std::string contents;
    try {
        contents = files::readRegularFile(file, "sentiment lexicon", kMaxLexiconBytes);
    } catch (const files::UnreadableFile& error) {
        throw std::runtime_error(std::string("Cannot read the sentiment lexicon: ") + error.what());
    }
    SentimentLexicon lexicon = parse(contents);
    // parse() accepts text without a single valid line, and every word would then count as
    // neutral, so zero entries is an error here.
    if (lexicon.size() == 0)
        throw std::runtime_error("The sentiment lexicon " + file.string() + " is empty");
    return lexicon;
}

std::vector<std::filesystem::path> SentimentLexicon::lexiconSearchPaths() {
    std::vector<std::filesystem::path> paths;
    const std::filesystem::path dir = executableDirectory();
    // lexically_normal() folds ".." parts by text alone, without touching the disk, so the path
    // need not exist.
    if (!dir.empty())
        paths.push_back((dir / VIBELOOM_DATA_FROM_BINDIR / kLexiconFileName).lexically_normal());
    if (insideBuildTree(dir))
        paths.push_back(std::filesystem::path(VIBELOOM_SOURCE_DATA_DIR) / kLexiconFileName);
    return paths;
}

std::filesystem::path SentimentLexicon::lexiconLocation() {
    const std::vector<std::filesystem::path> paths = lexiconSearchPaths();
    for (const auto& path : paths) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec))
            return path;
    }
    // This path failed the test above and is returned so that shared() can name it in its message;
    // callers must check that it exists.
    return paths.empty() ? std::filesystem::path() : paths.front();
}

const SentimentLexicon& SentimentLexicon::shared() {
    // A throwing initialiser leaves the static unset, so the next call retries.
    static const SentimentLexicon lexicon = [] {
        const std::filesystem::path path = lexiconLocation();
        std::error_code ec;
        // lexiconLocation() may return a path that is not there, hence this second test. An empty
        // path fails it too and is told apart below.
        if (std::filesystem::exists(path, ec))
            return load(path);
        if (path.empty())
            throw std::runtime_error("The sentiment lexicon " + std::string(kLexiconFileName) +
                                     " cannot be found: the program's own location is unknown");
        throw std::runtime_error("The sentiment lexicon " + path.string() +
                                 " is missing; reinstall Vibeloom");
    }();
    return lexicon;
}

std::optional<double> SentimentLexicon::wordValence(std::string_view lowercased) const {
    // Hash and std::equal_to<> are transparent, so the lookup takes the string_view without
    // building a std::string. Keys keep the file's spelling and the match is exact.
    const auto found = words_.find(lowercased);
    if (found == words_.end())
        return std::nullopt;
    return found->second;
}

std::optional<double> SentimentLexicon::emojiValence(char32_t base) {
    // The table is in no sorted order, so the search is linear over its 75 entries.
    const auto found = std::find_if(kEmojiValences.begin(), kEmojiValences.end(),
                                    [base](const auto& entry) { return entry.first == base; });
    if (found == kEmojiValences.end())
        return std::nullopt;
    return found->second;
}

}  // namespace vibeloom::inline personality

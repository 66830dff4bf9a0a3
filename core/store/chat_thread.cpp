/*
 * Derives what a chat list shows and searches: a chat's title, its normalized search text and the
 * filtered list. A stored display name wins when it is meaningful; otherwise the title is put
 * together from the participants' names. Thread creation and later title calls share the same
 * helpers, so both choose between the two in the same way.
 */
#include "store/chat_thread.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>

#include <memory>
#include <stdexcept>

#include "text/unicode_text.h"

namespace vibeloom::inline store {
namespace {

// Empty parts still get their separators: "a", "" and "b" joined with "," give "a,,b".
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += separator;
        out += parts[i];
    }
    return out;
}

// Patterns are immutable and shareable; each use gets its own matcher.
const icu::RegexPattern& compiledPattern(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    auto* compiled =
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), parseError, status);
    if (U_FAILURE(status) || !compiled)
        throw std::runtime_error("invalid regular expression");
    // The pattern is not freed here, because the functions below keep the returned reference in
    // statics for the rest of the run.
    return *compiled;
}

const icu::RegexPattern& disallowedCharacters() {
    // Compiled on first use and then reused; initialization of a local static is thread-safe. If
    // compiling throws, the next call tries again.
    static const icu::RegexPattern& pattern = compiledPattern("[^a-z0-9\\s,]");
    return pattern;
}

const icu::RegexPattern& whitespaceRuns() {
    static const icu::RegexPattern& pattern = compiledPattern("\\s+");
    return pattern;
}

icu::UnicodeString replaceAll(const icu::RegexPattern& pattern, const icu::UnicodeString& input,
                              const icu::UnicodeString& replacement) {
    UErrorCode status = U_ZERO_ERROR;
    // The ICU matcher refers to the input rather than copying it, so the input must outlive the
    // matcher, as it does within this call.
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    if (U_FAILURE(status))
        throw std::runtime_error("regular expression matcher failed");
    icu::UnicodeString out = matcher->replaceAll(replacement, status);
    if (U_FAILURE(status))
        throw std::runtime_error("regular expression replace failed");
    return out;
}

// Folding has to come first, because the pattern keeps only a-z and would turn remaining capitals
// into spaces. Folded text "ski-trip, 2024!" becomes "ski trip, 2024": the hyphen and the
// exclamation mark turn into spaces, the comma stays, and the trailing space is trimmed.
std::string normalizedSearchText(const std::string& raw) {
    icu::UnicodeString folded = icu::UnicodeString::fromUTF8(text::foldForSearch(raw));
    icu::UnicodeString cleaned = replaceAll(disallowedCharacters(), folded, " ");
    icu::UnicodeString collapsed = replaceAll(whitespaceRuns(), cleaned, " ");
    std::string out;
    collapsed.toUTF8String(out);
    return text::trimWhitespaceAndNewlines(out);
}

// An empty result means there is no usable name, whether it was absent, blank or not meaningful;
// callers test for just that.
std::string meaningfulCandidate(const std::optional<std::string>& displayName) {
    std::string candidate = text::trimWhitespaceAndNewlines(displayName.value_or(std::string()));
    return isMeaningfulDisplayName(candidate) ? candidate : std::string();
}

}  // namespace

// Handles whose name is blank or "Unknown" are left out, so the result can be shorter than handles
// and its indexes do not match theirs.
std::vector<std::string> participantNames(const std::vector<std::string>& handles,
                                          const DisplayNames& names) {
    std::vector<std::string> shown;
    shown.reserve(handles.size());
    for (const auto& handle : handles) {
        std::string name = text::trimWhitespaceAndNewlines(names.displayName(handle));
        if (!name.empty() && name != "Unknown")
            shown.push_back(std::move(name));
    }
    return shown;
}

// Six names A to F give "A, B, C, D, +2". The insertion function is applied only to the
// participant names shown, not to a meaningful name or to "Chat".
std::string titleFrom(const std::string& meaningfulName, const std::vector<std::string>& names,
                      text::NameInsertion insert) {
    if (!meaningfulName.empty())
        return meaningfulName;
    if (names.empty())
        return "Chat";
    std::vector<std::string> shown;
    for (size_t i = 0; i < names.size() && i < 4; ++i) shown.push_back(insert(names[i]));
    if (names.size() <= 4)
        return joined(shown, ", ");
    return joined(shown, ", ") + ", +" + std::to_string(names.size() - 4);
}

// Participant names are looked up only when the stored name is not usable.
std::string ChatThread::title(const DisplayNames& names, text::NameInsertion insert) const {
    const std::string candidate = meaningfulCandidate(displayName);
    if (!candidate.empty())
        return candidate;
    return titleFrom(std::string(), participantNames(participantHandles, names), insert);
}

// One letter anywhere is enough, so "Trip 24" is meaningful. Without letters a digit rules the
// name out, as in "12-34", while text with neither, such as "!!!", is accepted.
bool isMeaningfulDisplayName(std::string_view value) {
    const std::string trimmed = text::trimWhitespaceAndNewlines(value);
    if (trimmed.empty())
        return false;
    bool hasDigit = false;
    for (char32_t c : text::toCodePoints(trimmed)) {
        if (u_isalpha(static_cast<UChar32>(c)))
            return true;
        // Matches decimal digits of every script, not just 0 to 9.
        if (u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER)
            hasDigit = true;
    }
    return !hasDigit;
}

ChatThread makeChatThread(int64_t id, std::string chatIdentifier,
                          std::optional<std::string> displayName, int messageCount,
                          int participantCount, std::vector<std::string> participantHandles,
                          const DisplayNames& names) {
    const std::string candidate = meaningfulCandidate(displayName);
    const std::vector<std::string> shown = participantNames(participantHandles, names);
    const std::string title = titleFrom(candidate, shown);
    // The search text is assembled before the moves below, which would leave the identifier and
    // handles without their contents. The bars between the parts become spaces in normalization.
    const std::string raw = joined(
        {candidate, title, chatIdentifier, joined(participantHandles, " "), joined(shown, " ")},
        " | ");
    ChatThread chat;
    chat.id = id;
    chat.chatIdentifier = std::move(chatIdentifier);
    chat.displayName = std::move(displayName);
    chat.messageCount = messageCount;
    chat.participantCount = participantCount;
    chat.participantHandles = std::move(participantHandles);
    chat.searchIndex = normalizedSearchText(raw);
    return chat;
}

std::vector<ChatThread> filterChats(const std::vector<ChatThread>& chats,
                                    std::string_view searchText, const DisplayNames& names,
                                    ChatListScope scope) {
    std::vector<ChatThread> kept;
    for (const auto& chat : chats) {
        // Outside everyChat, a chat needs a participantCount of at least 3. That is the stored
        // count, not the number of handles, which may be smaller once repeats are removed.
        if (scope == ChatListScope::everyChat || chat.participantCount > 2)
            kept.push_back(chat);
    }
    const std::string query = text::trimWhitespaceAndNewlines(searchText);
    // A blank query keeps everything the scope let through.
    if (query.empty())
        return kept;
    std::vector<ChatThread> matching;
    for (auto& chat : kept) {
        if (text::localizedCaseInsensitiveContains(chat.title(names), query) ||
            text::localizedCaseInsensitiveContains(chat.chatIdentifier, query)) {
            // Moves out of the local copy, so the caller's chats stay untouched, and the input
            // order is kept.
            matching.push_back(std::move(chat));
        }
    }
    return matching;
}

}  // namespace vibeloom::inline store

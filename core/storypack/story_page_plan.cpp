/*
 * Turns a payload and a list of kinds into the ordered pages of a pack, each holding copies of
 * what its view draws. All pages share one file stem, made from the cut chat title and the period
 * suffix, with a byte budget worked out from the longest page ending. A common frame fills what
 * every page has, then each page type adds its own fields. The page number goes into the ending,
 * the progress text and the budget, so numbering must change in all three together.
 */
#include "storypack/story_page_plan.h"

#include <algorithm>
#include <cstdio>

#include "files/atomic_file.h"
#include "storypack/file_stem.h"

namespace vibeloom::inline storypack {
namespace {

const std::string kEllipsis = "\u2026";

std::string twoDigits(int number) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", number);
    return buffer;
}

std::string progressText(int number, int total, const std::string& what) {
    return "Rendering " + std::to_string(number) + "/" + std::to_string(total) + ": " + what +
           kEllipsis;
}

// A kind without a ranking gives an empty list, not an error. With the limit of 10, 25 rows give
// the first 10 and 4 rows give all 4, in the order the ranking already has.
std::vector<RatioRow> firstRows(const std::map<ReactionKind, std::vector<RatioRow>>& rankings,
                                ReactionKind kind) {
    const auto found = rankings.find(kind);
    if (found == rankings.end())
        return {};
    const auto& rows = found->second;
    const auto count = std::min(rows.size(), rankingRowLimit);
    return {rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(count)};
}

// Number 3 with the name "X" gives "-03-X.png"; the leading zero keeps names in page order when
// sorted, up to page 99.
std::string pageNameEnd(int number, std::string_view name) {
    return "-" + twoDigits(number) + "-" + std::string(name) + ".png";
}

// A long title is cut so that every page's name, and the hidden name it has
// for a moment while it replaces an older page, fits the file system.
std::size_t stemBudget(std::span<const ReactionKind> kinds, std::size_t periodSuffixBytes) {
    // "-01-Cover.png" takes 13 bytes and "-02-Advanced.png" 16, so the search for the longest
    // ending starts at 16.
    std::size_t longestEnd =
        std::max(pageNameEnd(1, "Cover").size(), pageNameEnd(2, "Advanced").size());
    // The + 3 must match the numbering in makePagePlan, or the measured endings are not the ones
    // used.
    for (size_t i = 0; i < kinds.size(); ++i)
        longestEnd =
            std::max(longestEnd,
                     pageNameEnd(static_cast<int>(i) + 3, reaction_kind::label(kinds[i])).size());
    const std::size_t taken = longestEnd + periodSuffixBytes;
    // The sizes are unsigned, so without this test a long ending would wrap round to a huge budget
    // instead of 0.
    return taken < files::kMaxReplaceableNameBytes ? files::kMaxReplaceableNameBytes - taken : 0;
}

StoryPage pageFrame(StoryPageType type, int number, const std::string& stem,
                    const std::string& fileSuffix, std::string progress,
                    const SharePackPayload& payload) {
    StoryPage page;
    page.type = type;
    page.number = number;
    page.fileName = stem + pageNameEnd(number, fileSuffix);
    page.progressText = std::move(progress);
    // The display title is only what is drawn; file names are built from the plain chat title.
    page.chatTitle = payload.displayTitle.empty() ? payload.chatTitle : payload.displayTitle;
    return page;
}

}  // namespace

std::vector<StoryPage> makePagePlan(const SharePackPayload& payload,
                                    std::span<const ReactionKind> kinds) {
    const int total = static_cast<int>(kinds.size()) + 2;
    const std::string periodSuffix = payload.period.fileStemSuffix();
    // The period suffix is added after the cut, with its bytes already taken off the budget, so a
    // long title cannot push it out.
    const std::string stem =
        sanitizedFileStem(payload.chatTitle, stemBudget(kinds, periodSuffix.size())) + periodSuffix;
    std::vector<StoryPage> plan;
    plan.reserve(static_cast<size_t>(total));

    StoryPage cover =
        pageFrame(StoryPageType::cover, 1, stem, "Cover", progressText(1, total, "cover"), payload);
    cover.periodLabel = payload.period.label();
    cover.totalMessages = payload.totalMessages;
    cover.totalReactions = payload.totalReactions;
    cover.messageShare = payload.messageShare;
    plan.push_back(std::move(cover));

    StoryPage advanced = pageFrame(StoryPageType::advanced, 2, stem, "Advanced",
                                   progressText(2, total, "Advanced"), payload);
    advanced.stats = payload.premiumStats;
    plan.push_back(std::move(advanced));

    for (size_t i = 0; i < kinds.size(); ++i) {
        const ReactionKind kind = kinds[i];
        // Cover and advanced hold 1 and 2, so with 6 kinds these pages run from 3 to 8, and total
        // is 8.
        const int number = static_cast<int>(i) + 3;
        const std::string label(reaction_kind::label(kind));
        const std::string emoji(reaction_kind::emoji(kind));
        StoryPage page = pageFrame(StoryPageType::reaction, number, stem, label,
                                   progressText(number, total, emoji + " " + label), payload);
        page.kind = kind;
        page.given = firstRows(payload.givenRatiosByKind, kind);
        page.received = firstRows(payload.receivedRatiosByKind, kind);
        plan.push_back(std::move(page));
    }
    return plan;
}

}  // namespace vibeloom::inline storypack

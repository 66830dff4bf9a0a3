#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "life_analysis/sample_candidate_filter.h"
#include "life_analysis/time_periods.h"
#include "life_analysis_test_support.h"

namespace vibeloom {
namespace {

using life_analysis::SampleCandidateFilter;
using life_analysis_test::instantAt;
using life_analysis_test::UserLocaleScope;

const std::vector<std::string> kContactNames = {"Nina Park", "Omar"};

// The snippets the filter keeps, oldest first; `arrivals` come chat by chat
// (a chat ends where a date goes back), as the statements read them.
std::vector<ConversationSnippet> keptOf(const std::vector<ConversationSnippet>& arrivals) {
    SampleCandidateFilter filter(kContactNames);
    int64_t chat = 0;
    for (size_t i = 0; i < arrivals.size(); ++i) {
        const ConversationSnippet& s = arrivals[i];
        if (i > 0 && s.date < arrivals[i - 1].date)
            ++chat;
        filter.offer(SnippetView{s.text, s.date, s.isDM, s.partialScore}, {chat, i});
    }
    const ConversationSnippetStore store = filter.kept();
    std::vector<ConversationSnippet> kept;
    for (size_t i = 0; i < store.snippets.size(); ++i) {
        const SnippetView v = store.view(i);
        kept.push_back({std::string(v.text), v.date, v.isDM, v.partialScore});
    }
    return kept;
}

// Periods as the gathering forms them: oldest first, equal dates in the order read.
std::vector<TimePeriod> periodsOf(std::vector<ConversationSnippet> snippets) {
    std::stable_sort(snippets.begin(), snippets.end(),
                     [](const auto& a, const auto& b) { return a.date < b.date; });
    return timePeriods(snippets, kContactNames);
}

void expectSamePeriods(const std::vector<TimePeriod>& actual,
                       const std::vector<TimePeriod>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].label, expected[i].label);
        EXPECT_EQ(actual[i].samples, expected[i].samples) << expected[i].label;
    }
}

// Chats of random snippets read one after another, each in date order, so
// that later chats bring older snippets. Few distinct scores make many ties;
// some snippets are one-to-one, name a contact, or cannot be samples.
std::vector<ConversationSnippet> randomHistory(unsigned seed, int days, size_t count,
                                               int stepMinutes) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> step(0, days * 24 * 60 / stepMinutes);
    std::uniform_int_distribution<int> score(-3, 6);
    std::uniform_int_distribution<int> kind(0, 19);
    std::uniform_int_distribution<size_t> chatOf(0, 11);
    std::vector<std::vector<ConversationSnippet>> chats(12);
    for (size_t i = 0; i < count; ++i) {
        const int k = kind(random);
        std::string text = "You: line " + std::to_string(i);
        if (k == 0)
            text = i % 2 ? "\uFFFC" : " \t ";
        else if (k < 3)
            text += " with nina park";
        const Instant date =
            instantAt(2019, 3, 1, 0) + std::chrono::minutes(step(random) * stepMinutes);
        chats[chatOf(random)].push_back(
            ConversationSnippet{text, date, k >= 16, static_cast<double>(score(random)) / 2});
    }
    std::vector<ConversationSnippet> arrivals;
    for (auto& chat : chats) {
        std::stable_sort(chat.begin(), chat.end(),
                         [](const auto& a, const auto& b) { return a.date < b.date; });
        arrivals.insert(arrivals.end(), chat.begin(), chat.end());
    }
    return arrivals;
}

TEST(SampleCandidateFilter, DropsOnlySnippetsNoPeriodWouldSample) {
    UserLocaleScope locale{"en_US", "UTC"};
    struct Case {
        unsigned seed;
        int days;  // under 25 months gives months, over gives quarters
        size_t count;
        int stepMinutes = 1;  // larger: many snippets share a date
    };
    for (const Case& c : {Case{1, 200, 4000}, Case{2, 700, 4000}, Case{3, 1100, 6000},
                          Case{4, 60, 300}, Case{5, 1500, 900}, Case{6, 2, 6000, 720}}) {
        const std::vector<ConversationSnippet> all =
            randomHistory(c.seed, c.days, c.count, c.stepMinutes);
        const std::vector<ConversationSnippet> kept = keptOf(all);
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        expectSamePeriods(periodsOf(kept), periodsOf(all));
        if (c.count > 5 * static_cast<size_t>(c.days)) {  // crowded enough to drop most
            EXPECT_LT(kept.size(), all.size() / 2);
        }
    }
}

// The oldest snippet scores lowest in a crowded week, yet it alone makes
// the history span 25 whole months, so periods are quarters.
TEST(SampleCandidateFilter, KeepsTheSnippetsThatSetTheSpan) {
    UserLocaleScope locale{"en_US", "UTC"};
    std::vector<ConversationSnippet> arrivals;
    for (int i = 0; i < 24; ++i) {
        arrivals.push_back(
            {"You: busy " + std::to_string(i), instantAt(2018, 1, 2 + i % 5), false, 10.0 + i});
    }
    arrivals.push_back({"You: later", instantAt(2018, 1, 20), false, 1.0});
    arrivals.push_back({"You: first", instantAt(2018, 1, 1), false, -3.0});
    arrivals.push_back({"You: last", instantAt(2020, 2, 1), false, -3.0});
    const std::vector<TimePeriod> expected = periodsOf(arrivals);
    ASSERT_EQ(expected.front().label, "Q1 2018");
    expectSamePeriods(periodsOf(keptOf(arrivals)), expected);
}

}  // namespace
}  // namespace vibeloom

/*
 * Writes payloads to JSON, reads them back and compares the fields, then checks that text which is
 * no payload is refused with std::invalid_argument. The values are chosen to show loss: an integer
 * too large for a double, fractions without a finite binary form, quotes and emoji in a title, and
 * kinds that are present but empty. Optional parts are tried both unset and set, since an unset
 * one has to come back unset.
 */
#include <gtest/gtest.h>

#include "storypack/payload_json.h"

namespace vibeloom::inline storypack {
namespace {

TEST(PayloadJson, RoundTripKeepsEveryFieldExactly) {
    SharePackPayload payload;
    payload.chatTitle = "Mom / Dad \U0001F30D \"quoted\"";
    // This is 2^53 + 1. Passing through a double would turn the final 3 into a 2.
    payload.totalMessages = 9'007'199'254'740'993;  // beyond double precision
    payload.totalReactions = 3;
    // A third has no exact decimal form, so the strict comparison below holds only if enough
    // digits are written to restore the same double.
    payload.messageShare = {makeShareRow("Ann", 1, 1.0 / 3)};
    payload.givenRatiosByKind[ReactionKind::emphasized] = {
        makeRatioRow("Bo", 2, 7, "\u203C\uFE0F given")};
    // An empty list says that the kind was computed and had no rows, which is different from an
    // absent kind. Both have to survive: liked comes back empty here, and in the received map it
    // stays absent.
    payload.givenRatiosByKind[ReactionKind::liked] = {};
    payload.receivedRatiosByKind[ReactionKind::loved] = {};
    payload.premiumStats = {
        PremiumStat::make(PremiumStat::Kind::mostIgnored, "Cy (1% of msgs)", 0.25)};
    payload.advancedStatsLoaded = true;

    const SharePackPayload back = payloadFromJson(payloadToJson(payload));
    EXPECT_EQ(back.chatTitle, payload.chatTitle);
    EXPECT_EQ(back.totalMessages, payload.totalMessages);
    EXPECT_EQ(back.totalReactions, 3);
    ASSERT_EQ(back.messageShare.size(), 1u);
    EXPECT_EQ(back.messageShare[0].share, 1.0 / 3);
    EXPECT_EQ(back.messageShare[0].id, payload.messageShare[0].id);
    ASSERT_EQ(back.givenRatiosByKind.size(), 2u);
    const RatioRow& row = back.givenRatiosByKind.at(ReactionKind::emphasized).at(0);
    EXPECT_EQ(row.ratio, 2.0 / 7);
    EXPECT_EQ(row.numeratorLabel, "\u203C\uFE0F given");
    EXPECT_EQ(row.denominatorLabel,
              payload.givenRatiosByKind[ReactionKind::emphasized][0].denominatorLabel);
    EXPECT_TRUE(back.givenRatiosByKind.at(ReactionKind::liked).empty());
    EXPECT_TRUE(back.receivedRatiosByKind.contains(ReactionKind::loved));
    EXPECT_FALSE(back.receivedRatiosByKind.contains(ReactionKind::liked));
    ASSERT_EQ(back.premiumStats.size(), 1u);
    EXPECT_EQ(back.premiumStats[0].kind, PremiumStat::Kind::mostIgnored);
    EXPECT_EQ(back.premiumStats[0].title, payload.premiumStats[0].title);
    EXPECT_EQ(back.premiumStats[0].score, 0.25);
    EXPECT_TRUE(back.advancedStatsLoaded);
    EXPECT_TRUE(back.displayTitle.empty());

    // The drawn title travels only when it differs from nothing.
    payload.displayTitle = "\u2068\u05D3\u05E0\u05D4\u2069, Bo";
    EXPECT_EQ(payloadFromJson(payloadToJson(payload)).displayTitle, payload.displayTitle);
}

TEST(PayloadJson, RejectsWhatIsNotAPayload) {
    EXPECT_THROW(payloadFromJson("not json"), std::invalid_argument);
    EXPECT_THROW(payloadFromJson("{}"), std::invalid_argument);
    // All the other fields are there and well formed, so the unknown kind "1999" is the only
    // reason to refuse it.
    EXPECT_THROW(
        payloadFromJson(R"({"chatTitle":"a","totalMessages":1,"totalReactions":0,"messageShare":[],
        "givenRatiosByKind":{"1999":[]},"receivedRatiosByKind":{},"premiumStats":[],"advancedStatsLoaded":false})"),
        std::invalid_argument);
}

// A period travels whole; all time adds nothing to the JSON.
TEST(PayloadJson, CarriesAPeriodOnlyWhenThereIsOne) {
    SharePackPayload payload;
    payload.chatTitle = "Trip";
    // The title "Trip" does not contain the word, so a match could only come from a period field.
    EXPECT_EQ(payloadToJson(payload).find("period"), std::string::npos);
    EXPECT_TRUE(payloadFromJson(payloadToJson(payload)).period.isAllTime());

    StatsPeriod year;
    year.kind = StatsPeriod::Kind::year;
    year.year = 2026;
    year.from = Instant(std::chrono::duration<double>(1767222000));
    year.to = Instant(std::chrono::duration<double>(1798758000));
    StatsPeriod lastTwelve;
    lastTwelve.kind = StatsPeriod::Kind::lastTwelveMonths;
    // An eighth of a second is exact in binary, so the bounds must come back equal; rounding to
    // whole seconds would fail here.
    lastTwelve.from = Instant(std::chrono::duration<double>(1751364000.125));
    lastTwelve.to = Instant(std::chrono::duration<double>(1782900000.125));
    for (const StatsPeriod& period : {year, lastTwelve}) {
        payload.period = period;
        EXPECT_EQ(payloadFromJson(payloadToJson(payload)).period, period) << period.label();
    }
}

}  // namespace
}  // namespace vibeloom::inline storypack

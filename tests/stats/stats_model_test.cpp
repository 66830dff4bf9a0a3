// Random small chats checked against a straightforward model of what the
// reaction statistics count, built from the generator's own knowledge of
// which message each reaction meant.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>

#include "stats/premium_stats_repository.h"
#include "stats/reaction_stats_repository.h"
#include "stats_test_support.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"

namespace vibeloom {
namespace {

using testing::ChatDbFixture;
using testing::FixtureMessage;
using testing::person;
using testing::SharedCacheScope;
using testing::TempDir;

// Two entries may carry the same name: both handles of Ann and both unresolvable handles are
// merged by name in the expected counts, as the statistics must do.
struct Sender {
    int64_t handleId;
    bool fromMe;
    std::string name;  // what the statistics must call them
};

// The generator's record of one database row. sender indexes RandomChat::senders() and target
// indexes rows(), so positions in rows() must not change once a row has been recorded.
struct Row {
    bool inChat;
    bool reaction;  // associated guid not NULL
    int type;
    size_t sender;
    int64_t date;
    std::optional<std::string> guid;
    std::optional<size_t> target;  // the row a well-formed reaction points at
};

bool isTapback(int type) {
    return type >= 2000 && type <= 2005;
}

// Fills a database with rows and keeps, in rows_, what each was meant to be, so the expected
// values need no parsing of guids. The seed fixes the chat for a given standard library; the
// distribution and shuffle may give other results with another one.
class RandomChat {
  public:
    RandomChat(uint32_t seed, const std::filesystem::path& dir) : random_(seed), db_(dir) {
        testing::skipDurableWrites(db_);
        chat_ = db_.addChat("chat-model");
        other_ = db_.addChat("chat-elsewhere");
        const int64_t nullHandle = db_.addHandle(std::nullopt);
        // senders_ takes handle ids from db_, and generate() picks from senders_, so that order
        // must hold. The +15550003 handle has no contact and is expected under its own address;
        // 987654 has no handle row and must come out as Unknown.
        senders_ = {
            {0, true, "Me"},
            {db_.addHandle("+15550001"), false, "Ann"},
            {db_.addHandle("ann@example.com"), false, "Ann"},
            {db_.addHandle("+15550002"), false, "Bob"},
            {db_.addHandle("+15550003"), false, "+15550003"},
            {nullHandle, false, "Unknown"},
            {987654, false, "Unknown"},
        };
        generate();
    }

    const std::filesystem::path& path() const { return db_.path(); }
    MessagesSource source() const { return db_.source(); }
    int64_t chat() const { return chat_; }
    const std::vector<Row>& rows() const { return rows_; }
    const std::vector<Sender>& senders() const { return senders_; }

  private:
    // n must be at least 1: at 0, n - 1 would wrap to the largest size_t. The bounds are
    // inclusive, giving 0 to n - 1.
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

    int reactionType() {
        // 2003 appears three times, which gives the laugh links more data: 3 of 13 draws are
        // laughs, and 5 of 13 carry codes outside 2000 to 2005.
        static const int kTypes[] = {2000, 2001, 2002, 2003, 2003, 2003, 2004,
                                     2005, 1999, 2006, 2007, 3000, 3003};
        return kTypes[pick(std::size(kTypes))];
    }

    // A well-formed pointer at guid, or (with nullopt) one that points nowhere.
    std::pair<std::string, bool> associatedGuid(const std::string& guid) {
        switch (pick(9)) {
            case 0:
                return {"p:0/" + guid, true};
            case 1:
                return {"bp:" + guid, true};
            case 2:
                return {guid, true};
            case 3:
                return {" p:2/" + guid + "\n", true};
            case 4:
                return {"", false};
            case 5:
                return {"   ", false};
            case 6:
                return {pick(2) ? "p:1/" : "bp:", false};
            case 7:
                return {"p:0/" + guid + "-GONE", false};
            default:
                return {std::string(3000, 'z'), false};
        }
    }

    void generate() {
        const int total = 260;
        std::vector<int64_t> dates(total);
        // The dates are a permutation of 1 to 260, so no two rows tie and the newest-first order
        // is unambiguous, in the database as in the model.
        std::iota(dates.begin(), dates.end(), 1);
        std::shuffle(dates.begin(), dates.end(), random_);  // row order is not date order
        for (int i = 0; i < total; ++i) {
            // Nine in ten rows land in the chat under test. Braces evaluate their elements left to
            // right, so the random draws happen in a fixed order.
            Row row{pick(10) != 0,
                    false,
                    0,
                    pick(senders_.size()),
                    700'000'000'000'000'000 + dates[i] * 1'000'000'000,
                    std::nullopt,
                    std::nullopt};
            // The first row has nothing to point at; this check also keeps pick() below from being
            // called with an empty range.
            const bool canReact = !rows_.empty() && pick(2) == 0;
            FixtureMessage m;
            m.chatId = row.inChat ? chat_ : other_;
            m.handleId = senders_[row.sender].handleId;
            m.fromMe = senders_[row.sender].fromMe;
            m.date = row.date;
            if (canReact) {
                // The target may be a row of the other chat, a reaction itself, a later-dated row
                // or one without a guid. A well-formed pointer is recorded all the same, and the
                // model decides whether it counts.
                const size_t target = pick(rows_.size());
                const std::string targetGuid = rows_[target].guid.value_or("NULL-GUID");
                auto [text, wellFormed] = associatedGuid(targetGuid);
                row.reaction = true;
                row.type = reactionType();
                if (wellFormed)
                    row.target = target;
                m.associatedGuid = text;
                m.associatedType = row.type;
                m.text = std::nullopt;
            } else if (pick(15) == 0) {
                m.associatedType = 2000;  // a type code on an ordinary message means nothing
            }
            if (pick(25) == 0) {
                m.guidIsNull = true;
            } else {
                m.guid = "G-" + std::to_string(i) + "-" + std::to_string(random_() % 100000);
            }
            row.guid = m.guid;
            rows_.push_back(row);
            db_.addMessage(m);
        }
    }

    std::mt19937 random_;
    ChatDbFixture db_;
    int64_t chat_ = 0;
    int64_t other_ = 0;
    std::vector<Sender> senders_;
    std::vector<Row> rows_;
};

// The statistics, computed directly from the generated rows.
class Model {
  public:
    // Two passes are needed: a reaction can be dated before its target, so the covered messages
    // must be complete before any reaction is judged. Both run newest first, so that the limits
    // keep the newest rows.
    Model(const RandomChat& chat, int64_t reactionLimit, int64_t messageLimit) : chat_(chat) {
        const auto newestFirst = indicesByDateDescending();
        std::vector<bool> covered(chat.rows().size(), false);
        int64_t coveredCount = 0;
        for (size_t i : newestFirst) {
            const Row& row = chat.rows()[i];
            if (!row.inChat || row.reaction)
                continue;
            ++totalMessages;
            messages[nameOf(row)] += 1;
            // Messages beyond the limit still count in the totals; the limit bounds the sender
            // lookup alone. A message without a guid cannot be a target and uses up no slot.
            if (row.guid && coveredCount < messageLimit) {
                covered[i] = true;
                ++coveredCount;
            }
        }
        int64_t tapbacks = 0, laughs = 0;
        for (size_t i : newestFirst) {
            const Row& row = chat.rows()[i];
            if (!row.inChat || !row.reaction || !isTapback(row.type))
                continue;
            const auto kind = *reaction_kind::fromRawValue(row.type);
            ++totalReactions;
            given[kind][nameOf(row)] += 1;
            // covered is false for rows of the other chat, reactions, rows without a guid and
            // messages past the limit, so a recorded target can still be unknown.
            const bool found = row.target && covered[*row.target];
            const std::string target = found ? nameOf(chat.rows()[*row.target]) : "";
            // The increment comes first in the condition, so a tapback without a known target uses
            // up the limit too. With found first, a limit of 40 would mean 40 attributed tapbacks
            // instead of the 40 newest.
            if (tapbacks++ < reactionLimit && found) {
                received[kind][target] += 1;
                aggregates.total += 1;
                aggregates.givenByPerson[nameOf(row)] += 1;
                aggregates.receivedByPerson[target] += 1;
                aggregates.givenByPersonAndKind[nameOf(row)][kind] += 1;
            }
            // Laughs have a counter of their own: a limit of 40 covers the 40 newest laughs, which
            // can reach further back than the 40 newest tapbacks.
            if (kind == ReactionKind::laughed && laughs++ < reactionLimit && found) {
                laughLinks[{nameOf(row), target}] += 1;
            }
        }
    }

    int64_t totalMessages = 0;
    int64_t totalReactions = 0;
    CountsByName messages;
    CountsByKind given;
    CountsByKind received;
    PremiumStatsRepository::ReactionAggregates aggregates;
    std::map<std::pair<std::string, std::string>, int64_t> laughLinks;

  private:
    const std::string& nameOf(const Row& row) const { return chat_.senders()[row.sender].name; }

    std::vector<size_t> indicesByDateDescending() const {
        std::vector<size_t> order(chat_.rows().size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
            return chat_.rows()[a].date > chat_.rows()[b].date;
        });
        return order;
    }

    // Held by reference, so the RandomChat must outlive the model.
    const RandomChat& chat_;
};

// Adds up edges of the same pair, so this compares totals per link and not how many edges carry
// them.
std::map<std::pair<std::string, std::string>, int64_t> linkMap(
    const std::vector<PremiumStatsRepository::DirectedEdge>& edges) {
    std::map<std::pair<std::string, std::string>, int64_t> links;
    for (const auto& edge : edges) links[{edge.fromName, edge.toName}] += edge.count;
    return links;
}

TEST(StatsModel, RandomChatsMatchTheModel) {
    SharedCacheScope contacts;
    // Ann's mail address and Bob's number are spelt unlike the stored handles, in capitals and in
    // spacing, so matching them takes normalising.
    contacts.book().contacts = {person("Ann", "", {"+15550001"}, {"ANN@example.com"}),
                                person("Bob", "", {"+1 555 0002"})};
    namespace reactions = ReactionStatsRepository;
    namespace advanced = PremiumStatsRepository;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TempDir dir;
        const RandomChat chat(seed, dir.path());
        const auto db = chat.source();
        const int64_t id = chat.chat();
        // The first pair exceeds the 260 rows, so nothing is cut off; the second falls well inside
        // them and checks which rows a limit keeps.
        for (const auto& [reactionLimit, messageLimit] :
             {std::pair<int64_t, int64_t>{50'000, 50'000}, {40, 60}}) {
            SCOPED_TRACE("limits " + std::to_string(reactionLimit) + "/" +
                         std::to_string(messageLimit));
            const Model model(chat, reactionLimit, messageLimit);
            EXPECT_EQ(reactions::totalMessages(id, db), model.totalMessages);
            EXPECT_EQ(reactions::totalReactions(id, db), model.totalReactions);
            EXPECT_EQ(reactions::messagesPerPerson(id, testing::sharedNames(), db), model.messages);
            EXPECT_EQ(reactions::reactionsGivenByKind(id, testing::sharedNames(), db), model.given);
            EXPECT_EQ(reactions::reactionsReceivedByKind(id, testing::sharedNames(), reactionLimit,
                                                         messageLimit, db),
                      model.received);

            const SendersByGuid senders =
                advanced::messageSenderByGuid(id, testing::sharedNames(), messageLimit, db);
            EXPECT_EQ(senders,
                      reactions::messageSenderByGuid(id, testing::sharedNames(), messageLimit, db));
            EXPECT_EQ(linkMap(advanced::laughEdges(id, testing::sharedNames(), senders, 1,
                                                   reactionLimit, db)),
                      model.laughLinks);
            const auto aggregates = advanced::reactionAggregates(id, testing::sharedNames(),
                                                                 senders, reactionLimit, db);
            EXPECT_EQ(aggregates.total, model.aggregates.total);
            EXPECT_EQ(aggregates.givenByPerson, model.aggregates.givenByPerson);
            EXPECT_EQ(aggregates.receivedByPerson, model.aggregates.receivedByPerson);
            EXPECT_EQ(aggregates.givenByPersonAndKind, model.aggregates.givenByPersonAndKind);

            const RatiosByKind ranked =
                reactions::receivedRatios(id, testing::sharedNames(), reaction_kind::displayOrder,
                                          10, 30, reactionLimit, messageLimit, db);
            for (ReactionKind kind : reaction_kind::displayOrder) {
                const auto& rows = ranked.at(kind);
                for (size_t i = 0; i < rows.size(); ++i) {
                    EXPECT_GE(rows[i].denominator, 30);
                    // The denominator is the member's full message count, untouched by
                    // messageLimit.
                    EXPECT_EQ(rows[i].denominator, model.messages.at(rows[i].name));
                    // The conditional yields a copy, whose life the reference extends to the end
                    // of the iteration; an absent kind becomes an empty map and thus a numerator
                    // of 0.
                    const auto& byName =
                        model.received.contains(kind) ? model.received.at(kind) : CountsByName{};
                    EXPECT_EQ(rows[i].numerator,
                              byName.contains(rows[i].name) ? byName.at(rows[i].name) : 0);
                    if (i > 0) {
                        EXPECT_GE(rows[i - 1].ratio, rows[i].ratio);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace vibeloom

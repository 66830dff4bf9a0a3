/*
 * Builds synthetic message histories in temporary databases and checks them with SQL, from the
 * schema and exact row counts to the proportions a real history would show. A test sets
 * HistoryOptions, has the file generated and opens it with Reader, which uses the application's
 * own store opener and hands rows back as raw bytes. The checks of realistic content share one set
 * of options with a fixed seed, so their bounds apply to the same rows on each run. Encoded
 * bodies, property lists and vCards are decoded again, so writer and reader are tested against
 * each other.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "attributed_body_writer.h"
#include "chatdb_schema.h"
#include "contacts/vcard_reader.h"
#include "history_generator.h"
#include "sqlite_writer.h"
#include "stats/reaction_stats_repository.h"
#include "store/attributed_body.h"
#include "store/messages_store.h"
#include "support/generated_history.h"

namespace vibeloom {
namespace {

namespace fs = std::filesystem;
using history::HistoryOptions;
using testing::GeneratedHistory;
using testing::TempDir;

using Value = std::optional<std::string>;  // raw bytes; NULL as nullopt
using Row = std::vector<Value>;

// Read-only access to a generated file: rows as raw bytes so invalid UTF-8
// and blobs arrive unchanged.
class Reader {
  public:
    explicit Reader(const fs::path& path)
        : connection_(openMessagesStore(ErrorCode::unreported, "open failed",
                                        MessagesSource::chatDb(path))) {}

    // Gives columns in query order: NULL as nullopt, integers as '#' and their digits, other
    // values as their bytes. The integer 5 becomes "#5" and the text '5' stays "5", so a caller
    // that wants the number has to drop the tag first.
    std::vector<Row> rows(const std::string& sql) const {
        Statement statement = Statement::prepare(connection_, sql, ErrorCode::unreported);
        std::vector<Row> out;
        const int columns = sqlite3_column_count(statement.get());
        while (statement.step()) {
            Row row;
            for (int c = 0; c < columns; ++c) {
                // The type has to be read before the blob call below, because that call can
                // convert an integer to text and the type is undefined afterwards.
                if (sqlite3_column_type(statement.get(), c) == SQLITE_NULL) {
                    row.emplace_back();
                    continue;
                }
                // The tag keeps 5 and '5' apart in whole-table comparisons.
                std::string value(sqlite3_column_type(statement.get(), c) == SQLITE_INTEGER ? 1 : 0,
                                  '#');
                // SQLite returns null for a zero-length value, hence the empty fallback below.
                // This call also has to come before sqlite3_column_bytes, so that the length is
                // that of the converted value.
                const auto* bytes =
                    static_cast<const char*>(sqlite3_column_blob(statement.get(), c));
                value.append(bytes ? bytes : "",
                             static_cast<size_t>(sqlite3_column_bytes(statement.get(), c)));
                row.emplace_back(std::move(value));
            }
            out.push_back(std::move(row));
        }
        return out;
    }

    // Returns -1 when the query gives no row. An aggregate without GROUP BY always gives one, so a
    // COUNT of nothing is 0 and not -1.
    int64_t number(const std::string& sql) const {
        Statement statement = Statement::prepare(connection_, sql, ErrorCode::unreported);
        return statement.step() ? statement.columnInt64(0) : -1;
    }

    // Takes the first column and spells NULL as "<NULL>", which keeps it apart from an empty text.
    // Integers keep their '#' tag here too.
    std::vector<std::string> column(const std::string& sql) const {
        std::vector<std::string> out;
        for (const Row& row : rows(sql)) {
            out.push_back(row[0].value_or("<NULL>"));
        }
        return out;
    }

  private:
    Connection connection_;
};

// Drops the integer tag, so "#2003" gives "2003". NULL gives an empty string, which std::stoi and
// std::stoll answer with an exception.
std::string integer(const Value& v) {
    return v ? v->substr(v->starts_with("#") ? 1 : 0) : "";
}

bool validUtf8(const std::string& s) {
    int32_t i = 0;
    const auto length = static_cast<int32_t>(s.size());
    while (i < length) {
        UChar32 c;
        // Moves i past the character it decodes, or past the bytes it rejects, and sets c negative
        // for an ill-formed sequence. The length is passed along so that a character cut off at
        // the end counts as ill-formed too.
        U8_NEXT(s.data(), i, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

std::string wholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Bytes 18 and 19 of the header: 1 for a rollback journal, 2 for WAL.
int journalFormat(const fs::path& path) {
    const std::string header = wholeFile(path).substr(0, 20);
    // A file shorter than 20 bytes, or one whose two version bytes differ, gives -1, which no test
    // expects.
    return header.size() == 20 && header[18] == header[19] ? header[18] : -1;
}

// Zero chats leaves the number to the generator; the size test below expects 8 of them for 700
// messages.
HistoryOptions sized(int64_t messages, int chats = 0, uint64_t seed = 7) {
    HistoryOptions options;
    options.seed = seed;
    options.messageCount = messages;
    options.chatCount = chats;
    return options;
}

// One medium history serves the checks of realistic content below.
const HistoryOptions kMedium = sized(30000, 200, 11);

TEST(HistoryGenerator, SchemaIsTheMacLayout) {
    const GeneratedHistory generated(sized(2000));
    const Reader reader(generated.path());

    TempDir dir;
    {
        // Built in a block of its own, so the writing connection is closed before the file is
        // opened for reading.
        history::WriteConnection empty(dir.path() / "empty.db");
        history::createChatDbSchema(empty.get(), history::SchemaStrictness::AsOnMac);
    }
    const Reader expected(dir.path() / "empty.db");
    // These rows carry the SQL text of each table, index and trigger, so a helper index left
    // behind by the generator, or one it dropped and did not restore, shows up as a difference.
    // sqlite_sequence is SQLite's own bookkeeping for AUTOINCREMENT.
    const std::string schema =
        "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name != 'sqlite_sequence'"
        " ORDER BY type, name";
    EXPECT_EQ(reader.rows(schema), expected.rows(schema));

    EXPECT_EQ(reader.column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_TRUE(reader.rows("PRAGMA foreign_key_check").empty());
    EXPECT_EQ(journalFormat(generated.path()), 1);
    EXPECT_FALSE(fs::exists(generated.path().string() + "-journal"));
    EXPECT_FALSE(fs::exists(generated.path().string() + "-wal"));
}

TEST(HistoryGenerator, WritesTheRequestedSize) {
    // Covers no messages at all, fewer messages than chats, an automatic chat count and a single
    // chat. With one message in three chats at least two stay empty, and they still have to exist
    // and have participants.
    const struct {
        int64_t messages;
        int chats;
        int64_t expectedChats;
    } cases[] = {{0, 8, 8}, {1, 3, 3}, {700, 0, 8}, {6000, 25, 25}, {6000, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.messages) + " messages");
        const GeneratedHistory generated(sized(c.messages, c.chats));
        const Reader reader(generated.path());
        EXPECT_EQ(reader.number("SELECT COUNT(*) FROM message"), c.messages);
        EXPECT_EQ(reader.number("SELECT COUNT(*) FROM chat"), c.expectedChats);
        // Every message belongs to exactly one chat, joined at its own date.
        EXPECT_EQ(reader.number("SELECT COUNT(*) FROM chat_message_join"), c.messages);
        // As many distinct messages as join rows means that none is joined twice.
        EXPECT_EQ(reader.number("SELECT COUNT(DISTINCT message_id) FROM chat_message_join"),
                  c.messages);
        EXPECT_EQ(reader.number("SELECT COUNT(*) FROM chat_message_join j JOIN message m"
                                " ON m.ROWID = j.message_id JOIN chat c ON c.ROWID = j.chat_id"
                                " WHERE j.message_date = m.date"),
                  c.messages);
        EXPECT_EQ(reader.number("SELECT COUNT(*) FROM chat c WHERE NOT EXISTS"
                                " (SELECT 1 FROM chat_handle_join j WHERE j.chat_id = c.ROWID)"),
                  0);
    }
}

TEST(HistoryGenerator, SameSeedSameRowsOtherSeedOtherRows) {
    auto dump = [](const HistoryOptions& options) {
        const GeneratedHistory generated(options);
        const Reader reader(generated.path());
        std::vector<Row> all;
        for (const std::string& table :
             reader.column("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
            // ROWID is named because * leaves it out where no column stands for it. Ordering by it
            // lets two dumps be compared position by position.
            auto rows = reader.rows("SELECT ROWID, * FROM \"" + table + "\" ORDER BY ROWID");
            // The table's name goes in as a row of its own, so that rows cannot match across a
            // table boundary.
            all.push_back(Row{table});
            all.insert(all.end(), rows.begin(), rows.end());
        }
        return all;
    };
    HistoryOptions options = sized(4000, 20, 99);
    // A share between 0 and 1 brings the choice between text and attributedBody into the
    // comparison as well.
    options.attributedBodyOnlyShare = 0.3;
    const auto first = dump(options);
    EXPECT_EQ(first, dump(options));
    options.seed = 100;
    EXPECT_NE(first, dump(options));
}

TEST(HistoryGenerator, ReactionsLikeARealHistory) {
    const GeneratedHistory generated(kMedium);
    const Reader reader(generated.path());

    std::map<int, int64_t> byType;
    for (const Row& row : reader.rows("SELECT associated_message_type, COUNT(*) FROM message"
                                      " WHERE associated_message_guid IS NOT NULL GROUP BY 1")) {
        byType[std::stoi(integer(row[0]))] = std::stoll(integer(row[1]));
    }
    for (int type = 2000; type <= 2005; ++type) {
        // Indexing adds a zero entry for a type that did not occur, which then fails this check.
        // The added keys lie in the range the next loop accepts, so they cause no second failure
        // there.
        EXPECT_GT(byType[type], 0) << type;
    }
    int removalKinds = 0;
    for (const auto& [type, count] : byType) {
        EXPECT_TRUE((type >= 2000 && type <= 2007) || (type >= 3000 && type <= 3006) ||
                    type == 1000)
            << type;
        // Counts kinds and not rows: each removal type that occurs adds one, and at least four of
        // the seven allowed ones have to.
        removalKinds += type >= 3000 ? 1 : 0;
    }
    EXPECT_GE(removalKinds, 4);
    EXPECT_GT(byType[1000] + byType[2006], 0) << "associated rows that are not tapbacks";
    int64_t tapbacks = 0;
    for (int type = 2000; type <= 2005; ++type) {
        tapbacks += byType[type];
    }
    // Ranks 2003 above 2000, 2001 and 2002 in that order, then asks the first two for more than
    // 55% of the rows from 2000 to 2005. An even spread over the six would give them a third and
    // fail.
    EXPECT_GT(byType[2003], byType[2000]);
    EXPECT_GT(byType[2000], byType[2001]);
    EXPECT_GT(byType[2001], byType[2002]);
    EXPECT_GT(byType[2003] + byType[2000], tapbacks * 55 / 100);

    const double associatedShare =
        static_cast<double>(reader.number(
            "SELECT COUNT(*) FROM message WHERE associated_message_guid IS NOT NULL")) /
        static_cast<double>(kMedium.messageCount);
    // For 30000 messages this means more than 3000 and fewer than 6000 associated rows.
    EXPECT_GT(associatedShare, 0.10);
    EXPECT_LT(associatedShare, 0.20);

    // Targets: resolve each reaction the way the statistics do, within its chat.
    std::map<std::pair<std::string, std::string>, std::string> senderByChatAndGuid;
    for (const Row& row :
         reader.rows("SELECT j.chat_id, m.guid, m.is_from_me || ':' || m.handle_id FROM message m"
                     " JOIN chat_message_join j ON j.message_id = m.ROWID"
                     " WHERE m.associated_message_guid IS NULL")) {
        // Keyed by chat as well as guid, so a reaction whose target sits in another chat stays
        // unresolved. Chat ids carry the '#' tag in both queries and therefore compare equal.
        senderByChatAndGuid[{*row[0], *row[1]}] = *row[2];
    }
    std::set<std::string> prefixes;
    int64_t resolved = 0;
    int64_t unresolved = 0;
    // (chat, reactor, target) -> tapback types given so far, to check removals.
    std::map<std::tuple<std::string, std::string, std::string>, std::set<int>> given;
    int64_t removals = 0;
    int64_t removalsOfEarlierTapbacks = 0;
    for (const Row& row :
         reader.rows("SELECT j.chat_id, m.associated_message_guid, m.associated_message_type,"
                     " m.is_from_me || ':' || m.handle_id FROM message m"
                     " JOIN chat_message_join j ON j.message_id = m.ROWID"
                     " WHERE m.associated_message_guid IS NOT NULL ORDER BY m.date, m.ROWID")) {
        const std::string& guid = *row[1];
        // Keeps the part before the target's own guid: up to and including the slash, as "p:0/"
        // from "p:0/X", or the first three characters where there is no slash, as "bp:" from
        // "bp:X".
        prefixes.insert(
            guid.substr(0, guid.find('/') == std::string::npos ? 3 : guid.find('/') + 1));
        std::optional<std::string> target;
        // The candidates come from the statistics code itself, and the first one that names a
        // message of this chat is taken.
        for (const std::string& candidate : ReactionStatsRepository::targetGuidCandidates(guid)) {
            if (senderByChatAndGuid.contains({*row[0], candidate})) {
                target = candidate;
                break;
            }
        }
        (target ? resolved : unresolved) += 1;
        const int type = std::stoi(integer(row[2]));
        // Holds the associated guid with its prefix, so a removal has to name the same part of the
        // message as the tapback it undoes.
        const auto key = std::make_tuple(*row[0], *row[3], guid);
        if (type >= 3000) {
            ++removals;
            // A removal's type is its tapback's plus 1000, so 3003 looks for 2003. Rows arrive in
            // date order, which means the type is in the set only if the tapback came first. An
            // unknown key gives an empty set and leaves this count behind the number of removals.
            removalsOfEarlierTapbacks += given[key].contains(type - 1000) ? 1 : 0;
        } else {
            given[key].insert(type);
        }
    }
    EXPECT_TRUE(prefixes.contains("p:0/"));
    EXPECT_TRUE(prefixes.contains("p:1/"));
    EXPECT_TRUE(prefixes.contains("bp:"));
    EXPECT_GT(resolved, (resolved + unresolved) * 97 / 100);
    EXPECT_GT(unresolved, 0) << "a few dangling or malformed targets";
    EXPECT_GT(removals, 0);
    EXPECT_EQ(removalsOfEarlierTapbacks, removals)
        << "a removal undoes an earlier tapback of the same person on the same target";
}

TEST(HistoryGenerator, ChatsAndHandlesLikeARealHistory) {
    const GeneratedHistory generated(kMedium);
    const Reader reader(generated.path());

    const std::string participants =
        "(SELECT COUNT(*) FROM chat_handle_join j WHERE j.chat_id = c.ROWID)";
    EXPECT_EQ(
        reader.number("SELECT COUNT(*) FROM chat c WHERE style = 45 AND " + participants + " != 1"),
        0);
    // The user is not among the participants, so a minimum of 2 stands for a conversation of three
    // people.
    EXPECT_EQ(reader.number("SELECT MIN(" + participants + ") FROM chat c WHERE style = 43"), 2);
    EXPECT_LE(reader.number("SELECT MAX(" + participants + ") FROM chat c WHERE style = 43"), 14);
    EXPECT_GE(reader.number("SELECT MAX(" + participants + ") FROM chat c WHERE style = 43"), 6);
    EXPECT_GT(reader.number("SELECT COUNT(*) FROM chat WHERE style = 43"), 10);

    EXPECT_GT(reader.number("SELECT COUNT(*) FROM (SELECT chat_identifier FROM chat"
                            " GROUP BY chat_identifier HAVING COUNT(*) > 1)"),
              0);
    EXPECT_GT(reader.number("SELECT COUNT(*) FROM chat c WHERE NOT EXISTS"
                            " (SELECT 1 FROM chat_message_join j WHERE j.chat_id = c.ROWID)"),
              0);

    const auto names = reader.column("SELECT display_name FROM chat WHERE style = 43");
    auto any = [&](auto predicate) { return std::any_of(names.begin(), names.end(), predicate); };
    EXPECT_TRUE(any([](const std::string& n) { return n == "<NULL>"; }));
    EXPECT_TRUE(any([](const std::string& n) { return n.empty(); }));
    EXPECT_TRUE(any([](const std::string& n) {
        return !n.empty() && n.find_first_not_of(" \t") == std::string::npos;
    }));
    EXPECT_TRUE(any([](const std::string& n) {
        return !n.empty() && n != "<NULL>" &&
               n.find_first_not_of("0123456789+()- ") == std::string::npos;
    }));
    EXPECT_TRUE(any([](const std::string& n) {
        // The high bit is set in each byte of a character outside ASCII, so a single space, digit
        // or Latin letter rules the name out.
        return !n.empty() &&
               std::all_of(n.begin(), n.end(), [](char c) { return (c & 0x80) != 0; });
    })) << "an emoji-only or non-Latin name";

    const auto handles = reader.column("SELECT id FROM handle");
    EXPECT_GE(handles.size(), 200u);
    const auto count = [&](auto predicate) {
        return std::count_if(handles.begin(), handles.end(), predicate);
    };
    // A North American number is "+1" and ten digits, which makes 12 characters.
    EXPECT_GT(count([](const std::string& id) { return id.starts_with("+1") && id.size() == 12; }),
              50);
    EXPECT_GT(count([](const std::string& id) { return id.starts_with("+44"); }), 0);
    EXPECT_GT(count([](const std::string& id) { return id.find('@') != std::string::npos; }), 20);
    EXPECT_GT(count([](const std::string& id) {
                  return id.find('@') == std::string::npos && !id.starts_with("+");
              }),
              1)
        << "short codes and other odd ids";
    EXPECT_GT(reader.number("SELECT COUNT(*) FROM (SELECT id FROM handle GROUP BY id"
                            " HAVING COUNT(DISTINCT service) > 1)"),
              0);

    // The user's own messages: handle 0 in groups, the other person's handle in direct chats.
    EXPECT_EQ(reader.number("SELECT COUNT(*) FROM message m JOIN chat_message_join j"
                            " ON j.message_id = m.ROWID JOIN chat c ON c.ROWID = j.chat_id"
                            " WHERE m.is_from_me = 1 AND c.style = 43 AND m.handle_id != 0"),
              0);
    EXPECT_EQ(
        reader.number("SELECT COUNT(*) FROM message m JOIN chat_message_join j"
                      " ON j.message_id = m.ROWID JOIN chat c ON c.ROWID = j.chat_id"
                      " WHERE m.is_from_me = 1 AND c.style = 45 AND m.handle_id NOT IN"
                      " (SELECT handle_id FROM chat_handle_join h WHERE h.chat_id = c.ROWID)"),
        0);
    const int64_t mine = reader.number("SELECT COUNT(*) FROM message WHERE is_from_me = 1");
    // For 30000 messages the user's own share has to lie between 6000 and 18000.
    EXPECT_GT(mine, kMedium.messageCount / 5);
    EXPECT_LT(mine, kMedium.messageCount * 3 / 5);
    // The left join leaves h.ROWID NULL where handle_id points to no handle row, which is how a
    // received message without a known sender looks.
    EXPECT_GT(reader.number("SELECT COUNT(*) FROM message m LEFT JOIN handle h"
                            " ON h.ROWID = m.handle_id WHERE m.is_from_me = 0 AND h.ROWID IS NULL"),
              0)
        << "a few messages whose sender is unknown";
}

TEST(HistoryGenerator, ActivityIsSkewedOverChatsAndMembers) {
    const GeneratedHistory generated(kMedium);
    const Reader reader(generated.path());
    auto counts = [&](const std::string& sql) {
        std::vector<int64_t> out;
        for (const std::string& v : reader.column(sql)) {
            // The first character is the '#' tag that Reader puts before an integer.
            out.push_back(std::stoll(v.substr(1)));
        }
        // Sorted ascending, so back() is the largest count and the element at half the size the
        // median. With counts 2, 5 and 40 the median is 5, and 40 is exactly 8 times as much,
        // which would not pass the first check below.
        std::sort(out.begin(), out.end());
        return out;
    };
    // Chats without messages have no join rows and so do not pull the median down.
    const auto perChat = counts("SELECT COUNT(*) FROM chat_message_join GROUP BY chat_id");
    EXPECT_GT(perChat.back(), 8 * perChat[perChat.size() / 2]);

    const auto busiestGroup = reader.number(
        "SELECT j.chat_id FROM chat_message_join j JOIN chat c ON c.ROWID = j.chat_id"
        " WHERE c.style = 43 GROUP BY j.chat_id ORDER BY COUNT(*) DESC LIMIT 1");
    // Grouping by is_from_me and handle_id counts the user as one member beside the others.
    // Reactions are left out, so this measures who writes.
    const auto perMember = counts(
        "SELECT COUNT(*) FROM message m JOIN chat_message_join j ON j.message_id = m.ROWID"
        " WHERE j.chat_id = " +
        std::to_string(busiestGroup) +
        " AND m.associated_message_guid IS NULL GROUP BY m.is_from_me, m.handle_id");
    ASSERT_GE(perMember.size(), 3u);
    EXPECT_GT(perMember.back(), 2 * perMember[perMember.size() / 2]);
}

TEST(HistoryGenerator, TextsAndDatesLikeARealHistory) {
    const GeneratedHistory generated(kMedium);
    const Reader reader(generated.path());
    const std::string ordinary = "FROM message WHERE associated_message_guid IS NULL";

    EXPECT_GT(reader.number("SELECT COUNT(*) " + ordinary + " AND text IS NULL"), 0);
    EXPECT_GT(reader.number("SELECT COUNT(*) " + ordinary + " AND text = ''"), 0);
    // Character 65532 is U+FFFC, the object replacement character, which stands in the text for an
    // attachment. Alone it is an attachment without words.
    EXPECT_GT(reader.number("SELECT COUNT(*) " + ordinary + " AND text = char(65532)"), 0);
    // '_%' asks for at least one more character after the leading U+FFFC. Texts with two U+FFFC in
    // a row are excluded, since there the second character could be just another attachment and no
    // caption.
    EXPECT_GT(reader.number("SELECT COUNT(*) " + ordinary +
                            " AND text LIKE char(65532) || '_%' AND text NOT LIKE '%' || "
                            "char(65532) || char(65532) || '%'"),
              0)
        << "an attachment with a caption";
    EXPECT_GT(reader.number("SELECT COUNT(*) " + ordinary + " AND instr(text, char(10)) > 0"), 0);
    EXPECT_GT(reader.number("SELECT COUNT(*) " + ordinary + " AND instr(text, '?') > 0"),
              kMedium.messageCount / 20);
    EXPECT_GT(reader.number("SELECT COUNT(*) " + ordinary + " AND instr(text, '!') > 0"),
              kMedium.messageCount / 20);
    EXPECT_GT(reader.number("SELECT COUNT(*) " + ordinary + " AND lower(text) LIKE '%haha%'"), 0);
    EXPECT_GT(reader.number("SELECT COUNT(*) FROM message_attachment_join"), 0);

    int64_t invalid = 0;
    int64_t emoji = 0;
    for (const std::string& text :
         reader.column("SELECT text " + ordinary + " AND text IS NOT NULL")) {
        invalid += validUtf8(text) ? 0 : 1;
        // These two bytes begin the UTF-8 form of U+1F000 to U+1FFFF, where most emoji live. Older
        // symbols from lower ranges are not counted.
        emoji += text.find("\xF0\x9F") != std::string::npos ? 1 : 0;
    }
    EXPECT_GT(invalid, 0);
    // Some invalid texts have to be there, but fewer than 60 in 30000 messages.
    EXPECT_LT(invalid, kMedium.messageCount / 500);
    EXPECT_GT(emoji, kMedium.messageCount / 50);

    // Nanoseconds since 2001, the oldest few in whole seconds, all within the span.
    const int64_t seconds = reader.number("SELECT COUNT(*) FROM message WHERE date <= 1000000000");
    // The limit of 1000000000 tells the two units apart: as seconds since 2001 it reaches into
    // 2032, while as nanoseconds it is the first second of 2001.
    EXPECT_GT(seconds, 0);
    EXPECT_LT(seconds, kMedium.messageCount / 20);
    const int64_t reference = 978307200;
    // Brings both units to Unix time; 978307200 is 2001-01-01 UTC. A date of 500000000 and one of
    // 500000000000000000 both give 500000000 + 978307200 = 1478307200. The outer parentheses also
    // serve as those of MIN and MAX below.
    const std::string unix =
        "(CASE WHEN date > 1000000000 THEN date / 1000000000 ELSE date END + " +
        std::to_string(reference) + ")";
    EXPECT_GE(reader.number("SELECT MIN" + unix + " FROM message"), kMedium.firstDate);
    EXPECT_LE(reader.number("SELECT MAX" + unix + " FROM message"), kMedium.lastDate);
    // 31557600 seconds are 365.25 days, so this counts distinct years and asks for at least six.
    EXPECT_GE(reader.number("SELECT COUNT(DISTINCT " + unix + " / 31557600) FROM message"), 6);
    EXPECT_EQ(reader.number("SELECT COUNT(*) FROM message WHERE date <= 1000000000 AND date >= " +
                            std::to_string(kMedium.secondsDatesBefore - reference)),
              0);
    // Zero means that no read date is set, so such rows are exempt from the order of dates.
    EXPECT_EQ(
        reader.number("SELECT COUNT(*) FROM message WHERE date_read != 0 AND date_read < date"), 0);
    EXPECT_EQ(
        reader.number("SELECT COUNT(*) FROM message WHERE service NOT IN ('iMessage', 'SMS')"), 0);
    EXPECT_GT(reader.number("SELECT COUNT(*) FROM message WHERE service = 'SMS'"), 0);
    EXPECT_EQ(reader.number("SELECT COUNT(*) FROM message WHERE attributedBody IS NOT NULL"), 0);
}

// A binary property list's top-level dictionary keys, and the entries of the
// edit history of part 0 ("ec"), each as its attributedBody.
struct SummaryInfo {
    std::set<std::string> keys;
    std::vector<std::string> edits;
};

// Anything that is not a binary property list with a dictionary on top gives an empty result and
// no error, so callers have to check for the keys or edits they expect.
SummaryInfo summaryInfo(const std::string& bytes) {
    plist_t root = nullptr;
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    SummaryInfo info;
    if (!root || plist_get_node_type(root) != PLIST_DICT) {
        plist_free(root);
        return info;
    }
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(root, &it);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        // A null key marks the end. The key is a copy the caller has to free, while the value
        // still belongs to the root and must not be freed.
        plist_dict_next_item(root, it, &key, &value);
        if (!key)
            break;
        info.keys.insert(key);
        free(key);
    }
    free(it);
    // Follows two keys down, "ec" and then "0". A row without an edit history gives null here and
    // leaves edits empty.
    if (plist_t edits = plist_access_path(root, 2, "ec", "0")) {
        for (uint32_t i = 0; i < plist_array_get_size(edits); ++i) {
            char* data = nullptr;
            uint64_t length = 0;
            // Allocates a copy of the bytes, freed once the string holds them. The length is
            // passed on explicitly because the data can contain zero bytes.
            plist_get_data_val(plist_dict_get_item(plist_array_get_item(edits, i), "t"), &data,
                               &length);
            info.edits.emplace_back(data ? data : "", length);
            free(data);
        }
    }
    // Frees the whole tree, including the arrays and items borrowed above, so it has to come last.
    plist_free(root);
    return info;
}

// With the real shapes, each kind of row a current Mac keeps without anyone
// typing it appears at a realistic rate and in the shape Messages gives it.
TEST(HistoryGenerator, RealShapesAreTheRowsACurrentMacKeeps) {
    HistoryOptions options = kMedium;
    options.realShapes = true;
    TempDir dir;
    const std::vector<history::ContactCard> cards =
        history::generateHistory(dir.path() / "chat.db", options);
    const Reader reader(dir.path() / "chat.db");
    // The table is aliased as m so that conditions with a subquery can refer to the outer row as
    // m.ROWID.
    const auto count = [&](const std::string& where) {
        return reader.number("SELECT COUNT(*) FROM message m WHERE " + where);
    };

    // System rows: every item_type, no text, nothing associated.
    for (const char* kind :
         {"item_type = 1 AND group_action_type = 0 AND other_handle > 0",
          "item_type = 1 AND group_action_type = 1 AND other_handle > 0",
          "item_type = 2 AND group_title != ''", "item_type = 3 AND group_action_type = 0",
          "item_type = 3 AND group_action_type = 1", "item_type = 3 AND group_action_type = 2",
          "item_type = 4", "item_type = 5", "item_type = 6"}) {
        EXPECT_GT(count(kind), 0) << kind;
    }
    const int64_t system = count("item_type != 0");
    // Between 1% and 5% of the messages: more than 300 and fewer than 1500 of 30000.
    EXPECT_GT(system, options.messageCount / 100);
    EXPECT_LT(system, options.messageCount / 20);
    EXPECT_EQ(count("item_type != 0 AND (text IS NOT NULL OR attributedBody IS NOT NULL OR"
                    " associated_message_guid IS NOT NULL)"),
              0);

    // Unsent: nothing left but both dates and a summary without edits.
    const std::string unsent = "text IS NULL AND attributedBody IS NULL AND date_retracted != 0";
    EXPECT_GT(count(unsent), 10);
    EXPECT_EQ(count(unsent + " AND (date_edited = 0 OR cache_has_attachments != 0 OR EXISTS"
                             " (SELECT 1 FROM message_attachment_join a WHERE a.message_id ="
                             " m.ROWID))"),
              0);
    for (const std::string& blob :
         reader.column("SELECT message_summary_info FROM message WHERE " + unsent + " LIMIT 20")) {
        // Blobs carry no tag from Reader, so the bytes go to the parser unchanged. Unsent rows
        // must have "rp" and no "ec", which is what separates them from edited ones.
        const SummaryInfo info = summaryInfo(blob);
        EXPECT_TRUE(info.keys.contains("rp"));
        EXPECT_FALSE(info.keys.contains("ec"));
    }

    // Edited: the current text only in attributedBody, every version in the
    // summary, the last one current.
    const std::string edited = "text IS NULL AND date_edited != 0 AND date_retracted = 0";
    EXPECT_GT(count(edited), 20);
    for (const Row& row : reader.rows("SELECT attributedBody, message_summary_info FROM message"
                                      " WHERE " +
                                      edited + " LIMIT 20")) {
        // Stops the test here if either column is NULL, because both are dereferenced below.
        ASSERT_TRUE(row[0] && row[1]);
        EXPECT_TRUE(decodeAttributedBodyText(*row[0]).has_value());
        const SummaryInfo info = summaryInfo(*row[1]);
        // Two versions mean the original and one edit. The newer one comes last and has to match
        // the row's attributedBody byte for byte.
        ASSERT_EQ(info.edits.size(), 2u);
        EXPECT_EQ(info.edits.back(), *row[0]);
    }
    EXPECT_EQ(count("date_edited != 0 AND message_summary_info IS NULL"), 0);

    // Tapbacks beyond the six kinds and removals of every kind.
    EXPECT_GT(count("associated_message_type = 2006 AND associated_message_emoji != ''"), 0);
    EXPECT_GT(count("associated_message_type = 2007"), 0);
    EXPECT_EQ(count("associated_message_guid IS NOT NULL AND associated_message_type NOT IN"
                    " (1000, 2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 3000, 3001, 3002,"
                    " 3003, 3004, 3005, 3006, 3007)"),
              0);
    EXPECT_GT(count("associated_message_type BETWEEN 3000 AND 3007"), 0);

    // Recently Deleted: out of the chat, in the last thirty days, after the message.
    const int64_t deleted = reader.number("SELECT COUNT(*) FROM chat_recoverable_message_join");
    EXPECT_GT(deleted, options.messageCount / 1000);
    EXPECT_EQ(reader.number("SELECT COUNT(*) FROM chat_recoverable_message_join d JOIN"
                            " chat_message_join j ON j.message_id = d.message_id"),
              0);
    // Counts deletions that meet both conditions and compares with the total, so a single row
    // outside them, or one whose message does not exist, fails. The window is 31 days before the
    // last date, a day more than the thirty, which leaves room at the edge.
    EXPECT_EQ(reader.number("SELECT COUNT(*) FROM chat_recoverable_message_join d JOIN message m"
                            " ON m.ROWID = d.message_id WHERE d.delete_date >= m.date AND"
                            " d.delete_date / 1000000000 + 978307200 >= " +
                            std::to_string(options.lastDate - 31 * 86400)),
              deleted);
    // The messages in no chat are exactly the recently deleted ones; a message lost from both
    // tables would make this difference too large.
    EXPECT_EQ(reader.number("SELECT COUNT(*) FROM message") -
                  reader.number("SELECT COUNT(*) FROM chat_message_join"),
              deleted);

    // Groups of three, and people who write to one group from two addresses
    // that their one card lists.
    EXPECT_GT(reader.number("SELECT COUNT(*) FROM (SELECT chat_id FROM chat_handle_join"
                            " GROUP BY chat_id HAVING COUNT(*) = 2)"),
              0);
    std::map<std::string, std::set<std::string>> writersByChat;  // handle ids per chat
    for (const Row& row : reader.rows("SELECT j.chat_id, h.id FROM message m JOIN"
                                      " chat_message_join j ON j.message_id = m.ROWID JOIN"
                                      " handle h ON h.ROWID = m.handle_id WHERE m.is_from_me = 0"
                                      " AND m.associated_message_guid IS NULL")) {
        writersByChat[*row[0]].insert(*row[1]);
    }
    int bothInOneChat = 0;
    for (const history::ContactCard& card : cards) {
        // Cards with only one sort of address cannot show a person writing from two, so they are
        // passed over.
        if (card.phones.empty() || card.emails.empty())
            continue;
        for (const auto& [chat, writers] : writersByChat) {
            // Both addresses must have written in the same chat, not merely somewhere in the
            // history. The break counts each card once however many chats it does so in.
            if (writers.contains(card.phones[0]) && writers.contains(card.emails[0])) {
                ++bothInOneChat;
                break;
            }
        }
    }
    EXPECT_GE(bothInOneChat, 3);

    // The vCard file holds the same cards, each name once.
    history::writeVCardFile(dir.path() / "contacts.vcf", cards);
    std::vector<contacts::ContactRecord> read;
    contacts::readVCardFile(dir.path() / "contacts.vcf",
                            [&](const contacts::ContactRecord& record) { read.push_back(record); });
    // Has to stop the test on a mismatch, because the loop below indexes both lists by position.
    // It also means that the reader must deliver the cards in the order they were written.
    ASSERT_EQ(read.size(), cards.size());
    std::set<std::string> names;
    for (size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(read[i].givenName, cards[i].firstName);
        EXPECT_EQ(read[i].familyName, cards[i].lastName);
        EXPECT_EQ(read[i].phoneNumbers, cards[i].phones);
        EXPECT_EQ(read[i].emailAddresses, cards[i].emails);
        // insert reports false in second for a name already in the set, so two cards with the same
        // full name fail here.
        EXPECT_TRUE(names.insert(cards[i].firstName + " " + cards[i].lastName).second);
    }
}

TEST(HistoryGenerator, PeopleWriteDifferently) {
    const GeneratedHistory generated(kMedium);
    const Reader reader(generated.path());
    struct Tally {
        int64_t messages = 0, questions = 0, words = 0;
    };
    std::map<std::string, Tally> bySender;
    for (const Row& row : reader.rows(
             "SELECT is_from_me || ':' || handle_id, text FROM message"
             " WHERE associated_message_guid IS NULL AND text IS NOT NULL AND text != ''")) {
        Tally& t = bySender[*row[0]];
        const std::string& text = *row[1];
        ++t.messages;
        t.questions += text.find('?') != std::string::npos ? 1 : 0;
        // Words are counted as spaces plus one: "see you soon" has two spaces and gives 3.
        t.words += 1 + std::count(text.begin(), text.end(), ' ');
    }
    // The extremes start the wrong way round, so that the first sender counted replaces all four.
    // If no sender had 150 messages, the differences below would be taken from these values and
    // fail, so the test cannot pass on nothing.
    double minQuestions = 1, maxQuestions = 0, minWords = 1e9, maxWords = 0;
    for (const auto& [sender, t] : bySender) {
        // A share taken from few messages swings widely by chance and would stretch the extremes
        // without telling anything about the person.
        if (t.messages < 150) {
            continue;
        }
        const double questions = static_cast<double>(t.questions) / static_cast<double>(t.messages);
        const double words = static_cast<double>(t.words) / static_cast<double>(t.messages);
        minQuestions = std::min(minQuestions, questions);
        maxQuestions = std::max(maxQuestions, questions);
        minWords = std::min(minWords, words);
        maxWords = std::max(maxWords, words);
    }
    EXPECT_GT(maxQuestions - minQuestions, 0.15);
    EXPECT_GT(maxWords, 2.5 * minWords);
}

TEST(HistoryGenerator, AttributedBodyOnlyShare) {
    for (const double share : {0.0, 0.6, 1.0}) {
        SCOPED_TRACE(share);
        HistoryOptions options = sized(5000, 20, 3);
        options.attributedBodyOnlyShare = share;
        const GeneratedHistory generated(options);
        const Reader reader(generated.path());
        int64_t withContent = 0;
        int64_t bodyOnly = 0;
        // Leaves out reactions, balloon messages, system rows and empty texts, so that the share
        // is measured over messages with content. NULL texts stay in because that is how a message
        // kept only in attributedBody looks.
        for (const Row& row : reader.rows(
                 "SELECT text, attributedBody FROM message WHERE associated_message_guid IS NULL"
                 " AND balloon_bundle_id IS NULL AND item_type = 0 AND (text != '' OR text IS "
                 "NULL)")) {
            ++withContent;
            // Without a body the text is the only copy of the content, so it must not be NULL.
            if (!row[1]) {
                EXPECT_TRUE(row[0].has_value());
                continue;
            }
            ++bodyOnly;
            EXPECT_TRUE(!row[0] || row[0]->empty());
            const auto decoded = decodeAttributedBodyText(*row[1]);
            ASSERT_TRUE(decoded.has_value());
            EXPECT_FALSE(decoded->empty());
        }
        const double measured = static_cast<double>(bodyOnly) / static_cast<double>(withContent);
        // If each of 5000 messages were an independent draw at 0.6, the standard error would be
        // about 0.007, so 0.04 leaves ample room for chance but not for a share that is ignored.
        EXPECT_NEAR(measured, share, 0.04);
    }
}

TEST(HistoryGenerator, AttributedBodyBesideTextHoldsTheSameText) {
    HistoryOptions options = sized(3000, 10, 5);
    options.attributedBodyAlongsideText = true;
    const GeneratedHistory generated(options);
    const Reader reader(generated.path());
    int64_t checked = 0;
    for (const Row& row : reader.rows("SELECT text, attributedBody FROM message"
                                      " WHERE text IS NOT NULL AND text != ''")) {
        ASSERT_TRUE(row[1].has_value()) << *row[0];
        // The decoder repairs invalid UTF-8; compare valid texts byte for byte.
        if (validUtf8(*row[0])) {
            EXPECT_EQ(decodeAttributedBodyText(*row[1]), row[0]);
            ++checked;
        }
    }
    // Invalid texts are skipped above, so this makes sure that more than two thirds of the 3000
    // messages were really compared.
    EXPECT_GT(checked, 2000);
}

TEST(EncodeAttributedBody, LengthFormsAndVerbatimBytes) {
    static constexpr char kHeader[] =
        "\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@\x84\x84\x84\x12NSAttributedString\x00\x84\x84"
        "\x08NSObject\x00\x85\x92\x84\x84\x84\x08NSString\x01\x94\x84\x01+";
    // The size is given because the header contains zero bytes, at which a string built from the
    // pointer alone would end. One is taken off for the literal's own terminator.
    const std::string header(kHeader, sizeof kHeader - 1);
    // Lengths up to 0x80 take a single byte. From 0x81 on, a marker comes first: 0x81 before two
    // little-endian bytes, so 0x81 itself becomes 81 81 00, and 0x82 before four, so 0x10000
    // becomes 82 00 00 01 00. The rows sit on both sides of each switch.
    const struct {
        size_t length;
        std::string prefix;
    } cases[] = {
        {0, std::string(1, '\0')},
        {5, "\x05"},
        {0x80, "\x80"},
        {0x81, std::string("\x81\x81\x00", 3)},
        {0xFFFF, "\x81\xFF\xFF"},
        {0x10000, std::string("\x82\x00\x00\x01\x00", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'a');
        if (c.length >= 2) {
            text[c.length - 2] = '\xFF';  // invalid UTF-8 goes in as it is
        }
        const std::string blob = history::encodeAttributedBody(text);
        ASSERT_GE(blob.size(), header.size() + c.prefix.size() + c.length);
        EXPECT_EQ(blob.substr(0, header.size()), header);
        EXPECT_EQ(blob.substr(header.size(), c.prefix.size()), c.prefix);
        EXPECT_EQ(blob.substr(header.size() + c.prefix.size(), c.length), text);
        // The byte right after the text must already be the 0x86 end marker, which shows that the
        // length counted bytes and not characters.
        EXPECT_EQ(blob[header.size() + c.prefix.size() + c.length], '\x86');
        EXPECT_TRUE(blob.ends_with("\x86\x86"));
    }
    // 0x100000000 is the first length that no longer fits the four bytes of the longest form.
    EXPECT_THROW(history::encodeStreamtypedLength(0x100000000ULL), std::length_error);

    // The literal is split after \xBC because a hex escape takes in as many hex digits as follow,
    // and the "ca" of "caption" would be read as part of it.
    const std::string attachment = history::encodeAttributedBodyWithAttachment(
        "\xEF\xBF\xBC"
        "caption",
        "at_0_5F1C");
    EXPECT_EQ(decodeAttributedBodyText(attachment),
              "\xEF\xBF\xBC"
              "caption");
    EXPECT_NE(attachment.find("__kIMFileTransferGUIDAttributeName"), std::string::npos);
    EXPECT_NE(attachment.find("at_0_5F1C"), std::string::npos);
}

TEST(HistoryGenerator, RefusesToOverwriteAndRejectsBadOptions) {
    TempDir dir;
    const fs::path path = dir.path() / "chat.db";
    { std::ofstream(path) << "keep me"; }
    // Without overwrite an existing file is an error, and its contents must be untouched
    // afterwards. The same path with overwrite set succeeds below.
    EXPECT_THROW(history::generateHistory(path, sized(10)), fs::filesystem_error);
    EXPECT_EQ(wholeFile(path), "keep me");

    HistoryOptions replace = sized(10);
    replace.overwrite = true;
    history::generateHistory(path, replace);
    EXPECT_EQ(Reader(path).number("SELECT COUNT(*) FROM message"), 10);

    // Starts from options that are otherwise in order and changes one thing, so a rejection can be
    // put down to that change.
    auto bad = [](auto change) {
        HistoryOptions options = sized(100);
        change(options);
        return options;
    };
    // The tail of 5 messages is invalid because wal stays off, and equal dates are invalid because
    // they leave no span to spread messages over.
    const HistoryOptions invalid[] = {
        bad([](HistoryOptions& o) { o.messageCount = -1; }),
        bad([](HistoryOptions& o) { o.groupChatShare = 1.5; }),
        bad([](HistoryOptions& o) { o.attributedBodyOnlyShare = -0.1; }),
        bad([](HistoryOptions& o) { o.walTailMessages = 5; }),
        bad([](HistoryOptions& o) { o.lastDate = o.firstDate; }),
    };
    for (const HistoryOptions& options : invalid) {
        EXPECT_THROW(history::generateHistory(dir.path() / "bad.db", options),
                     std::invalid_argument);
        // Rejected options must not leave a file behind, not even an empty one.
        EXPECT_FALSE(fs::exists(dir.path() / "bad.db"));
    }
}

TEST(HistoryGenerator, WalModeWithNewestMessagesStillInTheWal) {
    HistoryOptions options = sized(2000, 10);
    options.wal = true;
    options.walTailMessages = 50;
    const GeneratedHistory generated(options);
    const fs::path wal = generated.path().string() + "-wal";
    EXPECT_EQ(journalFormat(generated.path()), 2);
    ASSERT_TRUE(fs::exists(wal));
    EXPECT_GT(fs::file_size(wal), 0u);
    // Read with the log beside it, the database shows all 2000 messages, tail included.
    EXPECT_EQ(Reader(generated.path()).number("SELECT COUNT(*) FROM message"), 2000);

    // The main file alone lacks the tail, as a copy without its -wal would.
    TempDir copy;
    fs::copy_file(generated.path(), copy.path() / "chat.db");
    // 2000 messages less the 50 in the log leave 1950, so the tail is really absent from the main
    // file and not merely repeated in the log.
    EXPECT_EQ(Reader(copy.path() / "chat.db").number("SELECT COUNT(*) FROM message"), 1950);

    options.walTailMessages = 0;
    // With no tail the file keeps its WAL format but has no log beside it, and the main file alone
    // holds all the messages.
    const GeneratedHistory checkpointed(options);
    EXPECT_EQ(journalFormat(checkpointed.path()), 2);
    EXPECT_FALSE(fs::exists(checkpointed.path().string() + "-wal"));
    EXPECT_EQ(Reader(checkpointed.path()).number("SELECT COUNT(*) FROM message"), 2000);
}

}  // namespace
}  // namespace vibeloom

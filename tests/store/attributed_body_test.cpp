/*
 * Checks how message text is recovered from the archived attributed body when the plain text
 * column has none. The decoder looks for the NSString marker, a fixed preamble, a length and then
 * that many bytes, and gives nullopt when one of them is missing or wrong. effectiveMessageText
 * puts the text column first, and the SQL function message_text applies the same rule inside
 * queries; readingEffectiveText rewrites m.text in a statement into a call to it.
 */
#include <gtest/gtest.h>

#include "attributed_body_writer.h"
#include "store/attributed_body.h"
#include "store/messages_store.h"
#include "support/chat_db_fixture.h"

namespace vibeloom {
namespace {

using history::encodeAttributedBody;

// The eight letters of the marker and the five bytes that must follow it, 13 in all; the length
// comes next.
const std::string kPreamble = std::string("NSString\x01\x94\x84\x01+", 13);

TEST(AttributedBody, DecodesEveryLengthForm) {
    // The values sit around each change of form: 0x81 is itself the tag of a 16-bit length, so it
    // cannot stand as a single byte, 0xFFFF is the largest 16-bit length and 0x10000 the first
    // that needs 32 bits.
    for (size_t length : {0ul, 1ul, 0x7Ful, 0x80ul, 0x81ul, 300ul, 0xFFFFul, 0x10000ul, 70000ul}) {
        const std::string textValue(length, 'x');
        EXPECT_EQ(decodeAttributedBodyText(encodeAttributedBody(textValue)), textValue) << length;
    }
    EXPECT_EQ(decodeAttributedBodyText(encodeAttributedBody("Hé \U0001F602\n2nd line")),
              "Hé \U0001F602\n2nd line");
}

TEST(AttributedBody, RejectsWhatIsNotAnArchivedString) {
    const std::string good = encodeAttributedBody("hello");
    const size_t marker = good.find("NSString");
    // nullopt means unreadable, which is different from an archived empty string, decoded as "".
    // The 4 GiB case claims 4294967295 bytes with three present; added to an offset in 32 bits,
    // that length would wrap round to a small number.
    const struct {
        const char* what;
        std::string blob;
    } cases[] = {
        {"empty", ""},
        {"no marker", "streamtyped NSNumber"},
        {"marker at the very end", "NSString"},
        {"preamble cut short", "NSString\x01\x94"},
        {"preamble not ending in +", std::string("NSString\x01\x94\x84\x01-\x05hello", 19)},
        {"no length byte", kPreamble},
        {"length past the end", kPreamble + "\x06hello"},
        {"truncated 16-bit length", kPreamble + "\x81\x05"},
        {"truncated 32-bit length", kPreamble + "\x82\x05\x00"},
        {"4 GiB claimed", kPreamble + std::string("\x82\xFF\xFF\xFF\xFF", 5) + "abc"},
        {"unknown length tag", kPreamble + "\x83\x01\x00\x00\x00\x00\x00\x00\x00x"},
        {"truncated real blob", good.substr(0, marker + 15)},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeAttributedBodyText(c.blob), std::nullopt) << c.what;
}

TEST(AttributedBody, UsesTheFirstStringAndRepairsInvalidUtf8) {
    // The literals are split because a hex escape takes in every hex digit that follows: joined
    // up, the length 2 and the letters ab would be read as one escape.
    EXPECT_EQ(decodeAttributedBodyText(std::string("NSNumber junk ") + kPreamble +
                                       "\x02"
                                       "ab" +
                                       kPreamble +
                                       "\x02"
                                       "cd"),
              "ab");
    // Three bytes are claimed and FF cannot occur in UTF-8, so it alone becomes U+FFFD while a and
    // b survive.
    EXPECT_EQ(decodeAttributedBodyText(kPreamble + std::string("\x03"
                                                               "a\xFF"
                                                               "b",
                                                               4)),
              "a\uFFFD"
              "b");
    EXPECT_EQ(decodeAttributedBodyText(encodeAttributedBody("\uFFFC")), "\uFFFC");
}

TEST(AttributedBody, EffectiveTextPrefersANonEmptyTextColumn) {
    const std::string body = encodeAttributedBody("from body");
    EXPECT_EQ(effectiveMessageText(std::string_view("typed"), body), "typed");
    EXPECT_EQ(effectiveMessageText(std::string_view(""), body), "from body");
    EXPECT_EQ(effectiveMessageText(std::nullopt, body), "from body");
    // An empty text counts as absent, and with no body either the result is nullopt, not an empty
    // string.
    EXPECT_EQ(effectiveMessageText(std::string_view(""), ""), std::nullopt);
    EXPECT_EQ(effectiveMessageText(std::nullopt, "garbage"), std::nullopt);
}

TEST(AttributedBody, SqlFunctionFollowsTheSameRule) {
    testing::TempDir dir;
    testing::ChatDbFixture db(dir.path());
    const int64_t chat = db.addChat("c");
    auto add = [&](std::optional<std::string> textValue, std::optional<std::string> body) {
        testing::FixtureMessage m;
        m.chatId = chat;
        m.text = std::move(textValue);
        m.attributedBody = std::move(body);
        return db.addMessage(m);
    };
    add("typed", encodeAttributedBody("ignored"));
    add(std::nullopt, encodeAttributedBody("recovered"));
    add(std::string(), encodeAttributedBody("recovered too"));
    // Has a stream header but no NSString marker, so nothing can be decoded and the row drops out
    // of the result, as does the next one with neither value.
    add(std::nullopt, std::string("\x04\x0bstreamtyped", 13));
    add(std::nullopt, std::nullopt);

    Connection connection =
        openMessagesStore(ErrorCode::personalityOpen, "Unknown error", db.source());
    // SQL functions belong to a single connection, so message_text has to be registered on this
    // one before a statement that uses it is prepared.
    registerMessageTextFunction(connection);
    const std::string expression = messageTextExpression(connection);
    EXPECT_EQ(expression, "message_text(m.text, m.attributedBody)");
    Statement s =
        Statement::prepare(connection,
                           "SELECT " + expression + " FROM message m WHERE " + expression +
                               " IS NOT NULL AND " + expression + " != '' ORDER BY m.ROWID",
                           ErrorCode::conversationSnippetsPrepare);
    std::vector<std::string> texts;
    while (s.step()) texts.push_back(s.columnText(0));
    EXPECT_EQ(texts, (std::vector<std::string>{"typed", "recovered", "recovered too"}));
}

TEST(AttributedBody, HistoriesWithoutTheColumnReadTextAlone) {
    testing::TempDir dir;
    const auto path = dir.path() / "old.db";
    sqlite3* raw = nullptr;
    sqlite3_open(path.c_str(), &raw);
    sqlite3_exec(raw, "CREATE TABLE message (ROWID INTEGER PRIMARY KEY, text TEXT)", nullptr,
                 nullptr, nullptr);
    sqlite3_close(raw);
    Connection connection = openMessagesStore(ErrorCode::personalityOpen, "Unknown error",
                                              MessagesSource::chatDb(path));
    EXPECT_FALSE(hasAttributedBodyColumn(connection));
    // Naming the absent column would make a statement fail to prepare, so the expression falls
    // back to the plain one.
    EXPECT_EQ(messageTextExpression(connection), "m.text");
}

}  // namespace
}  // namespace vibeloom

namespace vibeloom {
namespace {

TEST(AttributedBody, StatementsReadTheEffectiveTextWhereverTheyReadText) {
    testing::TempDir dir;
    testing::ChatDbFixture db(dir.path());
    Connection connection =
        openMessagesStore(ErrorCode::personalityOpen, "Unknown error", db.source());
    const std::string fn = "message_text(m.text, m.attributedBody)";
    // Only the exact column m.text is replaced: a longer name such as m.texts or another alias
    // such as mm.text stays. Nothing is prepared here, so message_text need not be registered.
    const struct {
        const char* sql;
        std::string expected;
    } cases[] = {
        {"SELECT m.text FROM message m WHERE m.text IS NOT NULL AND m.text != ''",
         "SELECT " + fn + " FROM message m WHERE " + fn + " IS NOT NULL AND " + fn + " != ''"},
        {"SELECT m.text_hash, mm.text, m.texts FROM message m",
         "SELECT m.text_hash, mm.text, m.texts FROM message m"},
        {"SELECT (m.text) FROM message m", "SELECT (" + fn + ") FROM message m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readingEffectiveText(connection, c.sql), c.expected) << c.sql;
}

}  // namespace
}  // namespace vibeloom

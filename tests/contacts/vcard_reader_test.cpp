/*
 * Checks a vCard reader that hands each complete card to a callback as a ContactRecord. Most tests
 * feed it text through readAll and compare the records, or just the given names when it only
 * matters which cards survived. Damage costs only the card it is in, while input in which no card
 * begins raises ContactSourceError. Further tests cover files, memory limits on huge input and the
 * generator that makes sample cards.
 */
#include "contacts/vcard_reader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "contacts_fixtures.h"
#include "support/vcard_fixture.h"

namespace vibeloom::inline contacts {
namespace {

using namespace std::string_literals;
using Strings = std::vector<std::string>;

// Copies each record, since the callback only gets a reference. Errors from the reader pass
// through as exceptions, so a test that expects one sees it.
std::vector<ContactRecord> readAll(std::string_view text) {
    std::vector<ContactRecord> records;
    readVCardText(text, [&](const ContactRecord& record) { records.push_back(record); });
    return records;
}

// Keeps the order of the records, so a comparison shows both which cards were kept and that they
// arrived in file order.
Strings givenNames(const std::vector<ContactRecord>& records) {
    Strings names;
    for (const ContactRecord& record : records) names.push_back(record.givenName);
    return names;
}

// The N property lists the family name first, so N:Doe;John is expected as given John and family
// Doe. Of ORG only the first part counts: Acme;Sales gives Acme. Expected strings are UTF-8
// whatever charset the card used.
struct CardCase {
    const char* description;
    std::string text;
    std::string given;
    std::string family;
    std::string organization;
    Strings phones;
    Strings emails;
};

// One card per case; what the name cache would receive from it.
const std::vector<CardCase>& cardCases() {
    // Decoding comes before splitting at semicolons. In the ORG case =3B becomes a semicolon and
    // then separates, so only the text before it is kept; in the soft break case J= and the line
    // =C3=BCrgen join into one given name. The byte order mark is a literal of its own because its
    // hex escape would otherwise swallow the B of BEGIN.
    static const std::vector<CardCase> cases = {
        {"3.0 with every field",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John;Quincy;Dr.;Jr.\r\nFN:Dr. John Q. Doe Jr.\r\n"
         "ORG:Acme;Sales\r\nTEL;TYPE=CELL,VOICE:+1 (555) 010-9999\r\nTEL;type=HOME:555-010-1234\r\n"
         "EMAIL;TYPE=INTERNET:john@example.com\r\nEMAIL:jd@example.org\r\nEND:VCARD\r\n",
         "John",
         "Doe",
         "Acme",
         {"+1 (555) 010-9999", "555-010-1234"},
         {"john@example.com", "jd@example.org"}},
        {"N wins over a different FN",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Johnny\r\nN:Doe;John;;;\r\nEND:VCARD\r\n",
         "John",
         "Doe",
         "",
         {},
         {}},
        {"only FN becomes the given name",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cher\r\nTEL:+15550100\r\nEND:VCARD\r\n",
         "Cher",
         "",
         "",
         {"+15550100"},
         {}},
        {"empty N falls back to FN",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nN:;;;;\r\nFN:Madonna Ciccone\r\nEND:VCARD\r\n",
         "Madonna Ciccone",
         "",
         "",
         {},
         {}},
        {"Apple company card keeps its organization, not FN",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:Acme Incorporated\r\nORG:Acme;\r\n"
         "X-ABShowAs:COMPANY\r\nEND:VCARD\r\n",
         "",
         "",
         "Acme",
         {},
         {}},
        {"the first N counts",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:First;One;;;\r\nN:Second;Two;;;\r\nEND:VCARD\r\n",
         "One",
         "First",
         "",
         {},
         {}},
        {"3.0 escapes",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith\\, Jr.;Anne\\;Marie;;;\r\n"
         "ORG:Back\\\\slash\\nNewline\\, Inc.;Unit\r\nEND:VCARD\r\n",
         "Anne;Marie",
         "Smith, Jr.",
         "Back\\slash\nNewline, Inc.",
         {},
         {}},
        {"2.1 keeps \\n and unknown escapes literally",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Kent\\nClark;C:\\dir\\;x\r\nEND:VCARD\r\n",
         "C:\\dir;x",
         "Kent\\nClark",
         "",
         {},
         {}},
        {"3.0 folding drops one whitespace, CRLF and LF, space and tab",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Van der\r\n  Berg;Jan;;;\r\n"
         "EMAIL:very.long.address@exam\n\tple.com\nEND:VCARD\n",
         "Jan",
         "Van der Berg",
         "",
         {},
         {"very.long.address@example.com"}},
        {"2.1 folding keeps the whitespace",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Berg;Jan\r\n Willem\r\nEND:VCARD\r\n",
         "Jan Willem",
         "Berg",
         "",
         {},
         {}},
        {"grouped properties",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ada;;;\r\nitem1.TEL;type=pref:+44 20 7946 0958\r\n"
         "item1.X-ABLabel:_$!<Mobile>!$_\r\nitem2.EMAIL;type=INTERNET:ada@example.com\r\n"
         "A.B.TEL:+49 30 1234\r\nEND:VCARD\r\n",
         "Ada",
         "Lee",
         "",
         {"+44 20 7946 0958", "+49 30 1234"},
         {"ada@example.com"}},
        {"2.1 bare parameters",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Ng;Bo\r\nTEL;CELL;VOICE:+1-555-0101\r\n"
         "TEL;WORK;FAX:+1-555-0102\r\nEMAIL;INTERNET;PREF:bo@example.com\r\nEND:VCARD\r\n",
         "Bo",
         "Ng",
         "",
         {"+1-555-0101", "+1-555-0102"},
         {"bo@example.com"}},
        {"2.1 quoted-printable UTF-8 with a soft line break",
         "BEGIN:VCARD\r\nVERSION:2.1\r\n"
         "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=\r\n=C3=BCrgen;;;\r\n"
         "END:VCARD\r\n",
         "J\xC3\xBCrgen",
         "M\xC3\xBCller",
         "",
         {},
         {}},
        {"2.1 bare QUOTED-PRINTABLE with lowercase hex and an encoded separator",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nORG;QUOTED-PRINTABLE;CHARSET=utf-8:Caf=c3=a9 Ol=C3=A9=3B "
         "Inc\r\n"
         "END:VCARD\r\n",
         "",
         "",
         "Caf\xC3\xA9 Ol\xC3\xA9",
         {},
         {}},
        {"soft break at the last line before END",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:Smith;Jo=\r\nEND:VCARD\r\n",
         "Jo",
         "Smith",
         "",
         {},
         {}},
        {"2.1 ISO-8859-1, raw and quoted-printable",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1:Dupr\xE9;Ren\xE9\r\n"
         "ORG;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Soci=E9t=E9\r\nEND:VCARD\r\n",
         "Ren\xC3\xA9",
         "Dupr\xC3\xA9",
         "Soci\xC3\xA9t\xC3\xA9",
         {},
         {}},
        // 0x95 0x5C is one Shift_JIS character whose second byte is a backslash:
        // unescaping before converting would eat the separator after it.
        {"Shift_JIS is converted before escapes are read",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=SHIFT_JIS:\x95\x5C;\x91\xBE\x98\x59\r\nEND:"
         "VCARD\r\n",
         "\xE5\xA4\xAA\xE9\x83\x8E",
         "\xE8\xA1\xA8",
         "",
         {},
         {}},
        {"4.0 tel URIs lose the scheme and their parameters",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Kai\r\nN:Ito;Kai;;;\r\n"
         "TEL;VALUE=uri;TYPE=\"voice,cell\";PREF=1:tel:+1-555-555-0100\r\n"
         "TEL;VALUE=uri:TEL:+1-555-555-0101;ext=42\r\nTEL;X-NOTE=\"a:b;c\":+1 555 555 0102\r\n"
         "END:VCARD\r\n",
         "Kai",
         "Ito",
         "",
         {"+1-555-555-0100", "+1-555-555-0101", "+1 555 555 0102"},
         {}},
        {"invalid UTF-8 becomes U+FFFD",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Bad\xFF;Byte\xC3;;;\r\nEND:VCARD\r\n",
         "Byte\xEF\xBF\xBD",
         "Bad\xEF\xBF\xBD",
         "",
         {},
         {}},
        {"lowercase names, CR-only lines, blank lines inside",
         "begin:vcard\rversion:3.0\r\rn:Low;Case;;;\rtel: 555 0100 \rend:vcard\r",
         "Case",
         "Low",
         "",
         {"555 0100"},
         {}},
        {"UTF-8 byte order mark",
         "\xEF\xBB\xBF"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Bom;Ben;;;\r\nEND:VCARD\r\n",
         "Ben",
         "Bom",
         "",
         {},
         {}},
        {"empty values are not numbers or addresses",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Empty;Eve;;;\r\nTEL:\r\nTEL;VALUE=uri:tel:\r\n"
         "EMAIL:  \r\nEND:VCARD\r\n",
         "Eve",
         "Empty",
         "",
         {},
         {}},
        {"broken fields we do not read cost nothing",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Note;Nina\r\nNOTE;ENCODING=QUOTED-PRINTABLE:=ZZ\r\n"
         "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\r\n AAAA\r\nX-FOO;CHARSET=NOPE:x\r\n"
         "TEL;ENCODING=BASE64:KzE1NTU=\r\nEND:VCARD\r\n",
         "Nina",
         "Note",
         "",
         {},
         {}},
    };
    return cases;
}

// The version line changes how the same bytes are read. Version 3.0 drops one whitespace character
// at a fold, so a break followed by two spaces leaves one in Van der Berg, while 2.1 keeps the
// single space and yields Jan Willem. Likewise \n is a line break in 3.0 and two plain characters
// in 2.1.
TEST(VCardReader, ReadsEachKindOfCard) {
    for (const CardCase& c : cardCases()) {
        SCOPED_TRACE(c.description);
        const std::vector<ContactRecord> records = readAll(c.text);
        // Stops the test when the count is wrong, because the checks below index the first record.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].givenName, c.given);
        EXPECT_EQ(records[0].familyName, c.family);
        EXPECT_EQ(records[0].organizationName, c.organization);
        EXPECT_EQ(records[0].phoneNumbers, c.phones);
        EXPECT_EQ(records[0].emailAddresses, c.emails);
    }
}

// The name goes into the text unescaped, so it must not contain semicolons, backslashes or line
// breaks. The closing line break lets cards be joined by simple concatenation.
std::string card(const std::string& given) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Good;" + given + ";;;\r\nEND:VCARD\r\n";
}

// A bad line, name or encoding rejects the whole card rather than one field. The encoding and
// charset errors here sit on N and TEL, which the reader needs; the same kind of damage in NOTE or
// X-FOO leaves a card intact, as one of the cases above shows.
TEST(VCardReader, SkipsMalformedCardsAndKeepsTheRest) {
    const struct {
        const char* description;
        // A std::string, because the binary case contains a zero byte that its s suffix keeps. The
        // last two cases have no END, so the BEGIN of the card that follows has to end them.
        std::string bad;
    } cases[] = {
        {"garbage line",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Bad;Bad;;;\r\nthis is not a property\r\nEND:VCARD\r\n"},
        {"name with spaces", "BEGIN:VCARD\r\nN:Bad;Bad;;;\r\nnot a name: value\r\nEND:VCARD\r\n"},
        {"empty group", "BEGIN:VCARD\r\nN:Bad;Bad;;;\r\n.TEL:1\r\nEND:VCARD\r\n"},
        {"binary bytes", "BEGIN:VCARD\r\nN:Bad;Bad;;;\r\n\x01\x02\xFF\x00zz\r\nEND:VCARD\r\n"s},
        {"invalid quoted-printable",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:B=XYad;Bad\r\nEND:VCARD\r\n"},
        {"truncated quoted-printable",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;QUOTED-PRINTABLE:Bad;Ba=A\r\nEND:VCARD\r\n"},
        {"unknown charset",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=X-NO-SUCH-CHARSET:Bad;Bad\r\nEND:VCARD\r\n"},
        {"unknown encoding",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nTEL;ENCODING=X-UUENCODE:1\r\nEND:VCARD\r\n"},
        {"unterminated quoted parameter",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nTEL;TYPE=\"cell:+1555\r\nN:Bad;Bad;;;\r\nEND:VCARD\r\n"},
        {"no END before the next BEGIN",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Bad;Bad;;;\r\nTEL:+15550100\r\n"},
        {"nested vCard", "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Bad;Bad\r\nAGENT:\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // A good card on each side shows that the reader neither loses what it already had nor
        // misses the start of the next card.
        EXPECT_EQ(givenNames(readAll(card("Before") + c.bad + card("After"))),
                  (Strings{"Before", "After"}));
    }
}

// A card counts only once its END has been read, so the name that was already complete here is not
// reported.
TEST(VCardReader, DropsACardCutOffAtTheEnd) {
    EXPECT_EQ(
        givenNames(readAll(card("Kept") + "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lost;Lost;;;\r\n")),
        Strings{"Kept"});
    // The text stops right after a soft line break, when the reader still expects a continuation.
    // The end of input must finish that wait without turning the partial name into a record.
    EXPECT_EQ(givenNames(readAll(card("Kept") + "BEGIN:VCARD\r\nVERSION:2.1\r\n"
                                                "N;ENCODING=QUOTED-PRINTABLE:Lost;Lo=\r\n")),
              Strings{"Kept"});
}

// An END without a BEGIN and text outside cards are skipped. The second card also shows that
// spaces around BEGIN:VCARD are accepted, that VERSION may be absent and that the last END needs
// no line break.
TEST(VCardReader, IgnoresTextBetweenCardsAndStrayEnds) {
    const std::string text =
        "Exported by Example 1.0\r\nEND:VCARD\r\n\r\n" + card("One") +
        "END:VCARD\r\nnoise: between\r\n  BEGIN:VCARD  \r\nN:Two;Two;;;\r\nEND:VCARD";
    EXPECT_EQ(givenNames(readAll(text)), (Strings{"One", "Two"}));
}

// The marker has to stand on a line of its own: the same words as the value of NOTE do not start a
// card, and neither does another kind of BEGIN.
TEST(VCardReader, RejectsInputThatIsNoVCard) {
    const struct {
        const char* description;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"plain text", "Hello, this is a letter.\nRegards\n"},
        {"only an END", "END:VCARD\r\n"},
        {"a calendar", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n"},
        {"BEGIN:VCARD only inside a value", "NOTE:BEGIN:VCARD\r\n"},
        {"binary", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        int visits = 0;
        // Calls the reader directly instead of through readAll, so that the visits can be counted
        // even though it throws.
        EXPECT_THROW(readVCardText(c.text, [&](const ContactRecord&) { ++visits; }),
                     ContactSourceError);
        EXPECT_EQ(visits, 0);
    }
}

// One BEGIN:VCARD is enough for the input to count as vCard text. An empty result then means that
// no card was usable, which callers can tell apart from a wrong kind of file.
TEST(VCardReader, CardsThatAreAllMalformedAreNotAnError) {
    EXPECT_TRUE(readAll("BEGIN:VCARD\r\ngarbage\r\nEND:VCARD\r\n").empty());
}

TEST(VCardReader, ReadsFilesAndRejectsUnreadableOnes) {
    contacts_test::TempFolder folder;
    contacts_test::writeFile(folder / "contacts.vcf", card("File"));
    std::vector<ContactRecord> records;
    readVCardFile(folder / "contacts.vcf", [&](const ContactRecord& r) { records.push_back(r); });
    EXPECT_EQ(givenNames(records), Strings{"File"});

    contacts_test::writeFile(folder / "notes.txt", "just some notes\n");
    // A FIFO would block the reader forever; a device would never end.
    ASSERT_EQ(::mkfifo((folder / "pipe.vcf").c_str(), 0600), 0);
    const auto ignore = [](const ContactRecord&) {};
    // Covers a missing file, a folder, a text file without cards, a pipe and a device; each must
    // end in an error and not in a hang or an empty result.
    for (const auto& path : {folder / "missing.vcf", folder.path(), folder / "notes.txt",
                             folder / "pipe.vcf", std::filesystem::path("/dev/zero")}) {
        SCOPED_TRACE(path.string());
        try {
            readVCardFile(path, ignore);
            // Records the failure without leaving the loop, so the remaining paths are still
            // tried.
            ADD_FAILURE() << "no error";
        } catch (const ContactSourceError& error) {
            // The message has to name the path, so that a user with several sources can tell which
            // one failed.
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos)
                << error.what();
        }
    }
}

// Memory stays bounded by the reader's line and field limits whatever the
// input: endless blank lines, one enormous field, or a huge folded field.
TEST(VCardReader, HugeInputsStayWithinTheReadersBounds) {
    // One mebibyte, used below as the upper bound for both the longest line and the longest field
    // the reader reports.
    constexpr std::size_t kLimit = 1024 * 1024;
    // The note is 3 MiB on a single line, three times the limit. This is the only card in the
    // text, so it must survive the oversized field for the test to find its name.
    const std::string hugeLine =
        "BEGIN:VCARD\nVERSION:3.0\nN:Line;Huge\nNOTE:" + std::string(3 * kLimit, 'x') +
        "\nTEL:+1 555 010 0001\nEND:VCARD\n";
    std::string folded = "BEGIN:VCARD\nVERSION:3.0\nN:Folded;Huge\nPHOTO;ENCODING=b:AAAA";
    // Every line stays at 75 bytes, far below the line limit, but the unfolded field would reach
    // 40000 times 74, or 2960000 bytes. Only a separate limit on the joined field can stop that.
    for (int i = 0; i < 40000; ++i) folded += "\n " + std::string(74, 'A');
    folded += "\nEMAIL:huge@example.com\nEND:VCARD\n";
    const struct {
        const char* name;
        std::string text;
        const char* given;
    } cases[] = {
        {"newlines", card("Before") + std::string(8 * kLimit, '\n') + card("After"), "After"},
        {"one huge field", hugeLine, "Huge"},
        {"a huge folded field", folded, "Huge"},
        {"a huge name",
         "BEGIN:VCARD\nVERSION:3.0\nN:" + std::string(2 * kLimit, 'n') + "\nFN:Kept\nEND:VCARD\n" +
             card("Next"),
         "Next"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ContactRecord> records;
        // Filled by the reader through an optional last argument; it reports the largest sizes
        // reached, which makes the bound testable without measuring memory.
        VCardReadStats stats;
        const auto collect = [&](const ContactRecord& r) { records.push_back(r); };
        readVCardText(c.text, collect, &stats);
        EXPECT_LE(stats.largestLineBytes, kLimit);
        EXPECT_LE(stats.largestFieldBytes, kLimit);
        // Calling back() on an empty vector is undefined, so the test must stop here when nothing
        // was read.
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().givenName, c.given);
    }
}

// The generated text is a function of the card count and the seed. Equal arguments must give equal
// bytes, so tests built on it can be repeated, and a different seed must change them.
TEST(VCardFixture, IsDeterministicMixedAndFullyReadable) {
    const std::string text = makeVCardText(400, 42);
    EXPECT_EQ(text, makeVCardText(400, 42));
    EXPECT_NE(text, makeVCardText(400, 43));
    // Makes sure the sample really mixes the formats: all three versions, a grouped property, an
    // encoded value, a folded line and a tel URI.
    for (const char* marker : {"VERSION:2.1", "VERSION:3.0", "VERSION:4.0", "item1.TEL",
                               "QUOTED-PRINTABLE", "\r\n ", "tel:+"}) {
        EXPECT_NE(text.find(marker), std::string::npos) << marker;
    }

    const std::vector<ContactRecord> records = readAll(text);
    // All 400 cards must come back, so the generator may not produce one that the reader would
    // drop as malformed.
    ASSERT_EQ(records.size(), 400u);
    for (const ContactRecord& record : records) {
        EXPECT_FALSE(record.givenName.empty() && record.familyName.empty() &&
                     record.organizationName.empty());
        EXPECT_FALSE(record.phoneNumbers.empty() && record.emailAddresses.empty());
        for (const std::string& email : record.emailAddresses) {
            EXPECT_NE(email.find('@'), std::string::npos) << email;
        }
        for (const std::string& phone : record.phoneNumbers) {
            // The marker check above proved that tel URIs occur in the text, so finding none here
            // means the reader removed the scheme.
            EXPECT_EQ(phone.find("tel:"), std::string::npos) << phone;
        }
    }
}

}  // namespace
}  // namespace vibeloom::inline contacts

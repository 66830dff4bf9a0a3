/*
 * Produces address book exports as vCard text for parser tests. makeVCardText draws one Person at
 * a time and passes it to one of three writers, for versions 3.0, 2.1 and 4.0. Person holds plain
 * text, and each writer applies the escaping, folding or quoted-printable form of its version. All
 * choices come from one Random passed by reference, so the same count and seed give the same text,
 * and adding, removing or moving a draw changes everything after it.
 */
#include "support/vcard_fixture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// splitmix64: the same sequence on every platform and standard library,
// unlike the std distributions.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        // Unsigned addition wraps, which is intended. The mixing works on the copy z, so the state
        // itself only ever moves by this fixed step.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Returns 0 to bound - 1. bound must be positive, as zero would divide by zero.
    int below(int bound) { return static_cast<int>(next() % static_cast<uint64_t>(bound)); }
    // chance(5) is true for the draws 0 to 4 out of 0 to 99.
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, size_t N>
    const T& pick(const std::array<T, N>& items) {
        return items[static_cast<size_t>(below(static_cast<int>(N)))];
    }

  private:
    uint64_t state_;
};

constexpr std::array<std::string_view, 24> kGivenNames = {
    "Anna",  "Ben",     "Chloé", "David", "Emma",  "François", "Grace",  "Hiro",
    "Ines",  "Jonas",   "Kai",   "Léa",   "Mateo", "Noah",     "Olivia", "Paweł",
    "Quinn", "Rosalía", "Sofia", "Tomás", "Uma",   "Zoë",      "Björn",  "Yuki"};
constexpr std::array<std::string_view, 24> kFamilyNames = {
    "Müller", "Smith",   "García", "Nguyen",   "O'Brien", "Kowalski", "Rossi",       "Tanaka",
    "Dubois", "Johnson", "Silva",  "Jensen",   "Novák",   "Brown",    "Öztürk",      "Lee",
    "Martin", "Schmidt", "Hansen", "Ferreira", "Ivanova", "Kim",      "Søndergaard", "Walsh"};
constexpr std::array<std::string_view, 8> kCompanies = {
    "Acme, Inc.",          "Globex Corporation", "Initech; Research", "Umbrella Logistics",
    "Müller & Söhne GmbH", "Stark Industries",   "Wayne Enterprises", "Café Olé"};
constexpr std::array<std::string_view, 6> kMailDomains = {"example.com",   "mail.example.org",
                                                          "example.net",   "uni.example.edu",
                                                          "example.co.uk", "example.de"};
constexpr std::array<std::string_view, 4> kPhoneTypes = {"CELL", "HOME", "WORK", "MAIN"};
// These are already escaped for a 3.0 value, with \n as two characters, so they must not go
// through escaped() again.
constexpr std::array<std::string_view, 4> kNotes = {
    "Met at the conference\\, table 4.\\nBring the slides next time.",
    "Prefers texts over calls; never before 9.", "Allergic to peanuts\\nBirthday party in June",
    "Old number below \\\\ new one above"};

// Works on bytes, so a two-byte letter becomes two x characters: "Zoë" gives "zoxx" and "O'Brien"
// gives "oxbrien". The result is plain ASCII for the local part of an address.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\'' || c == ' ')
            c = 'x';
    }
    return out;
}

// Escapes text for a 3.0 or 4.0 value.
std::string escaped(std::string_view s) {
    // "Acme, Inc." becomes "Acme\, Inc.". Apply it to single components, never to a joined value,
    // or the separating semicolons would be escaped as well.
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == ',' || c == ';')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::string phoneNumber(Random& random) {
    char buffer[40];
    // Both numbers are drawn before the format is chosen, even though one format has no area code,
    // so each phone number takes three draws.
    const int area = 200 + random.below(800);
    const int line = random.below(10000);
    switch (random.below(4)) {
        case 0:
            std::snprintf(buffer, sizeof buffer, "+1 (%03d) 555-%04d", area, line);
            break;
        case 1:
            std::snprintf(buffer, sizeof buffer, "%03d-555-%04d", area, line);
            break;
        case 2:
            std::snprintf(buffer, sizeof buffer, "+44 20 7946 %04d", line);
            break;
        default:
            std::snprintf(buffer, sizeof buffer, "+1%03d555%04d", area, line);
            break;
    }
    return buffer;
}

// Folds a content line after 75 octets without splitting a UTF-8 sequence.
void appendFolded(std::string& out, std::string_view line) {
    bool first = true;
    while (!line.empty()) {
        // Continuation lines start with a space that counts towards the 75 octets, which leaves 74
        // for content.
        const size_t room = first ? 75 : 74;
        size_t cut = std::min(room, line.size());
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If a two-byte letter occupies
        // offsets 74 and 75, a cut at 75 would split it, so the cut moves back to 74 and the whole
        // letter goes to the next line.
        while (cut < line.size() && cut > 0 &&
               (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        if (!first)
            out += ' ';
        out.append(line.substr(0, cut));
        out += "\r\n";
        line.remove_prefix(cut);
        first = false;
    }
}

// Quoted-printable with soft line breaks, as 2.1 exporters write non-ASCII text.
void appendQuotedPrintable(std::string& out, std::string_view head, std::string_view value) {
    std::string line(head);
    // The property name and its parameters count towards the first line's length.
    size_t lineLength = line.size();
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        char piece[4];
        // "ü" becomes =C3=BC, and a line break inside the value becomes =0D=0A, so it cannot end
        // the property.
        if (byte >= 0x80 || c == '=' || byte < 0x20) {
            std::snprintf(piece, sizeof piece, "=%02X", byte);
        } else {
            piece[0] = c;
            piece[1] = '\0';
        }
        const size_t pieceLength = std::string_view(piece).size();
        // Stopping at 75 leaves room for the trailing "=", within quoted-printable's limit of 76.
        // A three-character escape moves to the next line whole. Unlike a folded line, the
        // continuation gets no leading space.
        if (lineLength + pieceLength > 75) {
            line += "=\r\n";
            lineLength = 0;
        }
        line += piece;
        lineLength += pieceLength;
    }
    out += line;
    out += "\r\n";
}

bool isAscii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

struct Person {
    std::string given;
    std::string family;
    std::string organization;
    std::vector<std::string> phones;
    std::vector<std::string> emails;
    bool company = false;
};

Person makePerson(Random& random, int index) {
    Person person;
    person.company = random.chance(5);
    // A company always has an organization, and about 30 percent of the others get one. For a
    // company the second draw is skipped.
    if (person.company || random.chance(30))
        person.organization = random.pick(kCompanies);
    if (!person.company) {
        person.given = random.pick(kGivenNames);
        person.family = random.pick(kFamilyNames);
    }
    const int phones = random.chance(15) ? 0 : 1 + random.below(3);
    for (int i = 0; i < phones; ++i) person.phones.push_back(phoneNumber(random));
    // Someone without a phone gets 1 to 3 addresses, others 0 to 2, so every card has at least one
    // phone or address.
    const int emails = (phones == 0 ? 1 : 0) + random.below(3);
    for (int i = 0; i < emails; ++i) {
        const std::string local = person.company
                                      ? std::string("info")
                                      : lowerAscii(person.given) + "." + lowerAscii(person.family);
        // The index keeps addresses of different people apart even when their names match: Anna
        // Müller at index 7 gets "anna.mxxller7@". One person can still draw the same domain twice
        // and so repeat an address.
        person.emails.push_back(local + std::to_string(index) + "@" +
                                std::string(random.pick(kMailDomains)));
    }
    return person;
}

void appendApple30(std::string& out, const Person& p, Random& random) {
    out += "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//macOS 14.4//EN\r\n";
    // A company has no given or family name, so its N is only separators and FN carries the
    // organization.
    appendFolded(out, "N:" + escaped(p.family) + ";" + escaped(p.given) + ";;;");
    const std::string full = p.company ? p.organization : p.given + " " + p.family;
    appendFolded(out, "FN:" + escaped(full));
    if (!p.organization.empty())
        appendFolded(out, "ORG:" + escaped(p.organization) + ";");
    int item = 1;
    for (const std::string& email : p.emails) {
        out += "EMAIL;type=INTERNET;type=HOME;type=pref:" + email + "\r\n";
    }
    for (const std::string& phone : p.phones) {
        if (random.chance(40)) {
            // The shared prefix ties the label line to its phone line. The counter rises with each
            // labelled phone, so the prefixes stay distinct within a card.
            const std::string group = "item" + std::to_string(item++);
            out += group + ".TEL:" + phone + "\r\n";
            out += group + ".X-ABLabel:_$!<Mobile>!$_\r\n";
        } else {
            out += "TEL;type=" + std::string(random.pick(kPhoneTypes)) + ";type=VOICE:" + phone +
                   "\r\n";
        }
    }
    if (random.chance(30))
        appendFolded(out, "NOTE:" + std::string(random.pick(kNotes)));
    if (random.chance(20)) {
        appendFolded(out,
                     "ADR;type=HOME;type=pref:;;1 Infinite Loop\\nBuilding 4;Cupertino;CA;"
                     "95014;United States");
    }
    if (random.chance(3)) {
        // Random base64 characters rather than a real image. With the 27-character head the line
        // has 327 octets, so it folds into five lines.
        std::string photo = "PHOTO;ENCODING=b;TYPE=JPEG:";
        for (int i = 0; i < 300; ++i)
            photo +=
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[random.below(
                    64)];
        appendFolded(out, photo);
    }
    if (p.company)
        out += "X-ABShowAs:COMPANY\r\n";
    out += "END:VCARD\r\n";
}

void appendAndroid21(std::string& out, const Person& p, Random& random) {
    out += "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    const std::string n = p.family + ";" + p.given + ";;;";
    const std::string full = p.company ? p.organization : p.given + " " + p.family;
    // N and FN are tested together, so one accented name puts both into quoted-printable.
    if (isAscii(n) && isAscii(full)) {
        out += "N:" + n + "\r\nFN:" + full + "\r\n";
    } else {
        appendQuotedPrintable(out, "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:", n);
        appendQuotedPrintable(out, "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:", full);
    }
    if (!p.organization.empty()) {
        std::string org;
        for (char c : p.organization) {
            if (c == ';')
                org += '\\';  // 2.1 escapes only the separator
            org += c;
        }
        if (isAscii(org)) {
            out += "ORG:" + org + "\r\n";
        } else {
            appendQuotedPrintable(out, "ORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:", org);
        }
    }
    for (const std::string& phone : p.phones) {
        out += "TEL;" + std::string(random.pick(kPhoneTypes)) + ";VOICE:" + phone + "\r\n";
    }
    for (const std::string& email : p.emails) out += "EMAIL;INTERNET;HOME:" + email + "\r\n";
    if (random.chance(20)) {
        // The text is ASCII, so no CHARSET is given, but its line break and "=" need encoding and
        // its length forces a soft break.
        appendQuotedPrintable(out, "NOTE;ENCODING=QUOTED-PRINTABLE:",
                              "Line one\r\nLine two with = sign and a longer tail to force a soft "
                              "break somewhere");
    }
    out += "END:VCARD\r\n";
}

void append40(std::string& out, const Person& p, Random& random) {
    out += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    const std::string full = p.company ? p.organization : p.given + " " + p.family;
    appendFolded(out, "FN:" + escaped(full));
    appendFolded(out, "N:" + escaped(p.family) + ";" + escaped(p.given) + ";;;");
    if (p.company)
        out += "KIND:org\r\n";
    if (!p.organization.empty())
        appendFolded(out, "ORG:" + escaped(p.organization));
    int pref = 1;
    for (const std::string& phone : p.phones) {
        // Keeps digits and "+", turns spaces and hyphens into "-" and drops parentheses: "+1 (212)
        // 555-0123" becomes "+1-212-555-0123".
        std::string uri;
        for (char c : phone) {
            if (c == '+' || (c >= '0' && c <= '9'))
                uri += c;
            if (c == ' ' || c == '-')
                uri += '-';
        }
        // The quotes keep the comma inside one TYPE parameter value. PREF counts from 1, the most
        // preferred, in the order of the phones.
        out += "TEL;VALUE=uri;PREF=" + std::to_string(pref++) + ";TYPE=\"voice," +
               lowerAscii(random.pick(kPhoneTypes)) + "\":tel:" + uri + "\r\n";
    }
    for (const std::string& email : p.emails) out += "EMAIL;TYPE=work:" + email + "\r\n";
    if (random.chance(25))
        out += "BDAY:--0415\r\n";
    // The sum always has 12 digits, the length of a UUID's last group.
    out += "UID:urn:uuid:4fbe8971-0bc3-424c-9c26-" +
           std::to_string(100000000000 + random.below(899999999)) + "\r\n";
    out += "END:VCARD\r\n";
}

}  // namespace

std::string makeVCardText(int contactCount, uint64_t seed) {
    Random random(seed);
    std::string out;
    // A negative count is treated as 0 here, since the cast would turn it into a huge size; the
    // loop then does not run and the result is empty.
    out.reserve(static_cast<size_t>(contactCount > 0 ? contactCount : 0) * 400);
    for (int i = 0; i < contactCount; ++i) {
        const Person person = makePerson(random, i);
        const int kind = random.below(100);
        // About 55 percent of the cards are 3.0, 25 percent 2.1 and 20 percent 4.0.
        if (kind < 55) {
            appendApple30(out, person, random);
        } else if (kind < 80) {
            appendAndroid21(out, person, random);
        } else {
            append40(out, person, random);
        }
    }
    return out;
}

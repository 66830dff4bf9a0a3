/*
 * Turns a seed and a set of options into a complete Messages database. Planner first draws people,
 * chats and a date-sorted list of small events; Writer then expands each event into a message row
 * with its text, tapback target or attachments. That expansion runs on a second thread, which
 * passes batches of rows to the calling thread, the one that uses the database connection. Planner
 * and Writer each consume one seeded random sequence, so adding, removing or reordering a draw
 * changes everything drawn after it. The address book is derived last, from the finished plan.
 */
#include "history_generator.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "attributed_body_writer.h"
#include "chatdb_schema.h"
#include "deterministic_random.h"
#include "message_summary_info.h"
#include "message_text.h"
#include "sqlite_writer.h"

namespace vibeloom::history {
namespace {

using namespace std::string_view_literals;

constexpr int64_t kAppleEpochOffset = 978307200;  // 2001-01-01 in Unix seconds
constexpr int64_t kNanos = 1'000'000'000;
constexpr int64_t kDay = 86400;
constexpr int64_t kUserUtcOffset = -5 * 3600;        // the user lives on US Eastern time
constexpr int64_t kEmojiTapbacksSince = 1726444800;  // 2024-09-16, iOS 18
constexpr int64_t kEditingSince = 1666569600;        // 2022-10-24, macOS 13
constexpr int64_t kInlineRepliesSince = 1600128000;  // 2020-09-15, iOS 14
// Stands in a message's text once for each attachment. Its length of three bytes lets writeEvent
// tell whether any text remains beyond the placeholders.
constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC"sv;

// Both of the user's addresses are entered in AddressMaker::used_ from the start, so no generated
// phone number or email address can equal them.
constexpr std::string_view kMyPhone = "+12025550100"sv;
constexpr std::string_view kMyEmail = "alex.morgan@example.com"sv;
constexpr std::string_view kIMessageAccountGuid = "C5B1D2E4-7A3F-4B8E-9D61-2F0A7C3E8B15"sv;
constexpr std::string_view kSmsAccountGuid = "9E8D7C6B-5A4F-4E3D-8C2B-1A0F9E8D7C6B"sv;

// ---------------------------------------------------------------- identifiers

std::string uuidString(uint64_t high, uint64_t low) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Version 4, variant 10xx, like the identifiers Messages generates.
    high = (high & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;
    // The version digit lands in the first place of the third group and the variant in the first
    // place of the fourth, so six of the 128 bits are fixed whatever the input.
    low = (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
    std::string out(36, '-');
    int pos = 0;
    // Writes the highest nibble first and steps over the four dash positions, which the string
    // already contains. The first 16 nibbles fill positions 0 to 17; the second call finds pos at
    // 18, a dash, and goes on at 19.
    auto put = [&](uint64_t value, int nibbles) {
        for (int i = nibbles - 1; i >= 0; --i) {
            if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
                ++pos;
            }
            out[static_cast<size_t>(pos++)] = kHex[(value >> (i * 4)) & 0xF];
        }
    };
    put(high, 16);
    put(low, 16);
    return out;
}

// Depends on nothing but its arguments, so a guid can be computed again wherever it is referred to
// instead of being stored. mix64 is a bijection, so under one seed and domain two different keys
// cannot give the same a.
std::string stableUuid(uint64_t seed, uint64_t domain, uint64_t key) {
    const uint64_t a = mix64(seed ^ mix64(domain ^ mix64(key)));
    return uuidString(a, mix64(a ^ 0x2545F4914F6CDD1DULL));
}

// The domains keep equal keys apart: message key 5 and attachment key 5 lead to different
// identifiers. Changing a value changes the guids made under it.
constexpr uint64_t kMessageDomain = 1;
constexpr uint64_t kAttachmentDomain = 2;
constexpr uint64_t kDanglingDomain = 3;
constexpr uint64_t kChatDomain = 4;

// Chat index in the upper half, position in the lower: chat 3, local 5 gives 0x0000000300000005.
// Going through uint32_t keeps the sign bits of a negative local out of the chat half.
uint64_t messageKey(int chat, int32_t local) {
    return (static_cast<uint64_t>(chat) << 32) | static_cast<uint32_t>(local);
}

// --------------------------------------------------------------------- people

struct Handle {
    std::string id;
    std::string service;
    std::optional<std::string> country;
    std::optional<std::string> uncanonicalized;
};

// Collects the rows of the handle table while people and chats are made. rows_ keeps them in order
// of creation and index_ finds them again. An address used over both iMessage and SMS gets two
// rows.
class HandleTable {
  public:
    // Row id of (id, service), created on first use.
    int64_t rowFor(const std::string& id, std::string_view service,
                   std::optional<std::string> country,
                   std::optional<std::string> uncanonicalized = std::nullopt) {
        // When the pair is known already, the row keeps the country and uncanonicalized form of
        // the first call, and those passed now are dropped.
        const auto key = std::make_pair(id, std::string(service));
        const auto found = index_.find(key);
        if (found != index_.end()) {
            return found->second;
        }
        rows_.push_back({id, std::string(service), std::move(country), std::move(uncanonicalized)});
        // The row id is the one-based position in rows_, and writeFixedTables counts the same way
        // when it inserts them. Rows must therefore not be removed or reordered.
        const auto row = static_cast<int64_t>(rows_.size());
        index_.emplace(key, row);
        return row;
    }
    const std::vector<Handle>& rows() const { return rows_; }

  private:
    std::vector<Handle> rows_;
    std::map<std::pair<std::string, std::string>, int64_t> index_;
};

// One way to reach a person. phone decides whether the address can be used for SMS, which an email
// address cannot.
struct Address {
    std::string id;
    std::optional<std::string> country;
    std::optional<std::string> uncanonicalized;
    bool phone = true;
};

// A person is referred to by index in Plan::people. The first six hold the odd addresses and are
// kept out of groups and of the address book.
struct Person {
    Address primary;
    std::optional<Address> secondary;
    WritingStyle style;
    double reactiveness = 1;  // how readily this person taps back
    bool smsOnly = false;     // no iMessage: chats with them are SMS
    bool readReceipts = false;
};

// Gives out addresses no one else in the history has; used_ remembers every one handed out.
class AddressMaker {
  public:
    explicit AddressMaker(Random& random) : random_(random) {}

    // Draws until the number is new. The American form has 30 area codes with 100 endings each,
    // 3000 numbers in all, so it can run out; since each retry draws the country again, the German
    // and French forms with their eight free digits keep the loop from getting stuck.
    Address phone() {
        for (;;) {
            Address a;
            const uint64_t kind = random_.below(100);
            // Out of 100 draws about 80 are American, 10 British, 6 German and 4 French.
            if (kind < 80) {
                static constexpr std::string_view kAreas[] = {
                    "212", "310", "415", "312", "617", "206", "512", "303", "404", "305",
                    "646", "718", "213", "619", "702", "503", "612", "314", "615", "713",
                    "214", "801", "919", "704", "267", "412", "216", "313", "480", "916"};
                // The operands of + are unsequenced: draw in a fixed order (the
                // last digits first, as the histories made so far had them).
                const std::string lastDigits = digits(2);
                a.id = "+1" + std::string(random_.pick(kAreas)) + "55501" + lastDigits;
                a.country = "us";
            } else if (kind < 90) {
                a.id = "+447700900" + digits(3);
                a.country = "gb";
            } else if (kind < 96) {
                a.id = "+49151" + digits(8);
                a.country = "de";
            } else {
                a.id = "+336" + digits(8);
                a.country = "fr";
            }
            if (used_.insert(a.id).second) {
                return a;
            }
        }
    }

    // Composes the part before the @ from a first and a last name in one of four patterns, two of
    // them with digits, and starts over with new names when the address is taken.
    Address email() {
        for (;;) {
            const std::string first(randomFirstName(random_));
            const std::string last(randomLastName(random_));
            static constexpr std::string_view kDomains[] = {
                "example.com", "example.net", "example.org", "mail.example", "icloud.example"};
            std::string local;
            switch (random_.below(4)) {
                case 0:
                    local = first + "." + last;
                    break;
                case 1:
                    local = first + last + digits(2);
                    break;
                case 2:
                    local = first.substr(0, 1) + last;
                    break;
                default:
                    local = first + "_" + last.substr(0, 1) + digits(3);
                    break;
            }
            Address a;
            a.id = local + "@" + std::string(random_.pick(kDomains));
            a.country = "us";
            a.phone = false;
            if (used_.insert(a.id).second) {
                return a;
            }
        }
    }

    // Ids that are not plain E.164 numbers or lower-case addresses.
    Address odd(int which) {
        // Six fixed forms chosen by which; makePeople asks for each of them once, with 0 to 5.
        // There is no retry on a duplicate here.
        Address a;
        switch (which % 6) {
            case 0:
                a.id = "262966";
                a.country = "us";
                break;  // short code
            case 1:
                a.id = "32665";
                a.country = "us";
                break;  // short code
            case 2: {
                // One draw per statement, as the order of a call's arguments is
                // unspecified; the low half first keeps the histories made so far.
                const uint64_t low = random_.next();
                const uint64_t high = random_.next();
                a.id = "urn:biz:" + uuidString(high, low);
                a.phone = false;
                break;
            }
            case 3:  // national form without country code
                a.id = "55501" + digits(5);
                a.country = "us";
                // With the drawn digits 12345 the id is 5550112345 and the form as typed becomes
                // (555) 011-2345.
                a.uncanonicalized = "(555) 01" + a.id.substr(5, 1) + "-" + a.id.substr(6);
                break;
            case 4:  // capitals kept as typed
                a.id = "Jamie.Rivera" + digits(2) + "@Example.COM";
                a.phone = false;
                break;
            default:
                a.id = "+1 555 010 " + digits(4);
                a.country = "us";
                a.uncanonicalized = a.id;
                break;
        }
        used_.insert(a.id);
        return a;
    }

  private:
    // One draw per digit, so leading zeros occur and the length is exactly n.
    std::string digits(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            s += static_cast<char>('0' + random_.below(10));
        }
        return s;
    }

    Random& random_;
    std::set<std::string> used_{std::string(kMyPhone), std::string(kMyEmail)};
};

// ---------------------------------------------------------------------- chats

constexpr int16_t kMe = 0;
// The sender of a group message who matches no member. It is an event's member value and must not
// be used as an index into Chat::members.
constexpr int16_t kUnknownSender = -1;

// A participant as the events see them: events store an index into Chat::members, not a person or
// a handle row.
struct Member {
    int person = -1;           // -1 for the user
    int64_t handleRow = 0;     // 0 for the user
    int64_t alternateRow = 0;  // the person's other address in this chat, if they use it
    // An index into the same members vector, set by finishMembers to someone other than the member
    // itself.
    int16_t favorite = 0;      // whose messages this member reacts to most
};

// Built in stages: makeChats sets the identity and members, finishMembers the weights and rates,
// assignMessageCounts the number of messages and the life span, planEvents the newest date and
// assignChatRows the row id.
struct Chat {
    int64_t rowid = 0;
    std::string guid;
    std::string identifier;
    bool group = false;
    bool sms = false;
    // Index in Plan::chats of the chat this one was copied from, or -1. Both share the identifier
    // but differ in guid.
    int twinOf = -1;
    std::optional<std::string> displayName;
    // May differ from members: someone who left a group is a member without an entry here, and a
    // person with two addresses in a group has two entries.
    std::vector<int64_t> participants;  // chat_handle_join, in order
    std::vector<Member> members;        // members[0] is the user
    // Both weight vectors run parallel to members, one entry each, the user's first.
    std::vector<double> writeWeights;
    std::vector<double> reactWeights;
    double reactionRate = 0;
    int64_t messages = 0;
    int64_t start = 0;  // Unix seconds
    int64_t end = 0;
    // Stays 0 for a chat without messages, which writeFixedTables stores as a last-read time of 0.
    int64_t lastMessageNs = 0;  // Unix nanoseconds of the newest message
    bool archived = false;
};

// ---------------------------------------------------------------------- events

enum class EventKind : uint8_t { Ordinary, Associated, TapbackAsText, System };

// The real shapes: what a system row records (its item_type), or what became
// of an ordinary message.
enum class Shape : uint8_t {
    Plain,
    MembersChanged,  // item_type 1: someone added or removed
    Renamed,         // 2: the group's name changed
    GroupChanged,    // 3: someone left, the group photo changed or was removed
    Location,        // 4: location sharing started or stopped
    KeptAudio,       // 5: an audio message was kept
    FaceTime,        // 6: a FaceTime or SharePlay call
    Unsent,
    Edited,
    Deleted,  // in Recently Deleted
};

// One future message row in short form. The chat and local pair identifies it and yields its guid,
// so the text can be made later, when the row is written.
struct Event {
    int64_t unixNs = 0;
    int32_t chat = 0;
    int32_t local = 0;    // position within the chat; keys the guid
    int32_t target = -1;  // local index of the target message
    int16_t member = 0;   // index into Chat::members, or kUnknownSender
    // 0 for anything but a tapback, otherwise the type from kTapbackKinds, or that type plus 1000
    // when it takes a tapback back.
    int16_t associatedType = 0;
    EventKind kind = EventKind::Ordinary;
    Shape shape = Shape::Plain;
};

struct TapbackKind {
    int type;
    // A weight relative to the sum of the table, which is 965, so type 2003 comes up in about 38
    // of 100 draws.
    int perMille;
};
// Laughs and loves dominate real histories; 1000 is a sticker placed on a
// message, 2006 an emoji tapback and 2007 a sticker tapback (iOS 18).
constexpr TapbackKind kTapbackKinds[] = {{2003, 370}, {2000, 300}, {2001, 115},
                                         {2004, 70},  {2005, 40},  {2002, 25},
                                         {2006, 30},  {1000, 10},  {2007, 5}};
// The chance that a reaction withdraws the chat's last tapback, if there is one left to withdraw,
// instead of adding another.
constexpr double kRemovalShare = 0.035;
// Counts ordinary messages, not rows: tapbacks and system rows in between take no place in the
// window.
constexpr int kRecentWindow = 32;

// Real shapes, per row of a chat: system rows are several in a hundred in
// groups (renames, members, calls), fewer in direct chats; of the messages
// typed since macOS 13, a few in a thousand are edited or unsent; a few in a
// thousand are in Recently Deleted.
constexpr double kGroupSystemShare = 0.03;
constexpr double kDirectSystemShare = 0.012;
constexpr double kUnsentShare = 0.003;
constexpr double kEditedShare = 0.006;
constexpr double kDeletedShare = 0.003;
constexpr double kAlternateAddressShare = 0.3;  // of such a person's rows
constexpr int64_t kRecentlyDeletedDays = 30;

// Everything decided before the first row is written. Events refer to chats, and members to
// people, by index, so none of these vectors may be reordered once the events exist.
struct Plan {
    std::vector<Person> people;
    HandleTable handles;
    std::vector<Chat> chats;
    std::vector<Event> events;  // in insertion (date) order
};

// Good for one use, as make() moves the plan out. The steps share one random sequence and build on
// each other's results, so their order is fixed.
class Planner {
  public:
    Planner(const HistoryOptions& options, Random& random) : o_(options), random_(random) {}

    // People come first because chats pick from them, message counts need the finished chats, and
    // events need the counts and life spans.
    Plan make() {
        makePeople();
        makeChats();
        assignMessageCounts();
        plan_.events.reserve(static_cast<size_t>(o_.messageCount));
        for (size_t c = 0; c < plan_.chats.size(); ++c) {
            planEvents(static_cast<int>(c));
        }
        // std::sort is not stable, so chat and local break ties between equal times; as that pair
        // is unique, the resulting order is the only possible one.
        std::sort(plan_.events.begin(), plan_.events.end(), [](const Event& a, const Event& b) {
            return std::tie(a.unixNs, a.chat, a.local) < std::tie(b.unixNs, b.chat, b.local);
        });
        // Draws its row gaps after all events are planned, so these draws cannot shift anything in
        // the events.
        assignChatRows();
        return std::move(plan_);
    }

  private:
    int chatCount() const {
        if (o_.chatCount > 0) {
            return o_.chatCount;
        }
        // One chat per 500 messages within limits: 10,000 messages give 20 chats, 1,000 give 8
        // instead of 2, and 5,000,000 give 2000 instead of 10,000.
        return static_cast<int>(std::clamp<int64_t>(o_.messageCount / 500, 8, 2000));
    }

    // Makes more people than direct chats need, as groups draw on them too: 800 direct chats give
    // 800 + 100 + 40 = 940 people, and 13 give the minimum of 240.
    void makePeople() {
        const int chats = chatCount();
        const int direct = chats - groupCount(chats);
        const int count = std::max(240, direct + direct / 8 + 40);
        AddressMaker addresses(random_);
        plan_.people.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            Person p;
            if (i < 6) {
                p.primary = addresses.odd(i);
                // Short codes and odd phone numbers are reachable by SMS only; the two odd forms
                // that are not numbers count as iMessage.
                p.smsOnly = p.primary.phone;
            } else if (random_.chance(0.75)) {
                p.primary = addresses.phone();
                p.smsOnly = random_.chance(0.06);
                if (random_.chance(0.2)) {
                    p.secondary = addresses.email();
                }
            } else {
                p.primary = addresses.email();
                if (random_.chance(0.3)) {
                    p.secondary = addresses.phone();
                }
            }
            p.style = randomWritingStyle(random_);
            // From 0.2 up to just under 3; finishMembers multiplies it by how much the person
            // writes.
            p.reactiveness = 0.2 + random_.unit() * 2.8;
            p.readReceipts = random_.chance(0.4);
            plan_.people.push_back(std::move(p));
            // Every known address has a handle row, used in a chat or not.
            const Person& added = plan_.people.back();
            // The primary address is filed under SMS for an SMS-only person. A second address is
            // filed under iMessage even then, and directChat treats a chat on it as iMessage.
            handleRow(added.primary, !added.smsOnly);
            if (added.secondary) {
                handleRow(*added.secondary, true);
            }
        }
        // Friends who are in many groups come first in this order.
        popularity_.resize(plan_.people.size() - 6);
        // Holds indexes into people from 6 on, which leaves out the six odd addresses.
        for (size_t i = 0; i < popularity_.size(); ++i) {
            popularity_[i] = static_cast<int>(i + 6);
        }
        random_.shuffle(popularity_);
        // The weight falls with the square root of the rank: the first in the shuffled order
        // counts 1, the fourth 0.5 and the hundredth 0.1, so a few people turn up in many groups.
        popularityChoice_ = WeightedChoice(zipfWeights(popularity_.size(), 0.5));
    }

    int groupCount(int chats) const {
        // Adding 0.5 before the cast rounds to the nearest whole chat: 20 chats at a share of 0.35
        // give 7 groups and leave 13 direct chats.
        return static_cast<int>(static_cast<double>(chats) * o_.groupChatShare + 0.5);
    }

    int64_t handleRow(const Address& a, bool iMessage) {
        return plan_.handles.rowFor(a.id, iMessage ? "iMessage" : "SMS", a.country,
                                    a.uncanonicalized);
    }

    // Direct chats are all made before the first group, so a twin drawn from the chats so far has
    // the right kind. Every pass of either loop adds exactly one chat, twin or not, and the totals
    // stay as computed.
    void makeChats() {
        const int chats = chatCount();
        const int groups = groupCount(chats);
        const int direct = chats - groups;
        std::vector<int> partners(plan_.people.size());
        for (size_t i = 0; i < partners.size(); ++i) {
            partners[i] = static_cast<int>(i);
        }
        random_.shuffle(partners);
        size_t nextPartner = 0;
        // A twin whose guid is taken already becomes an ordinary chat instead.
        auto add = [&](Chat chat) {
            if (!chatGuids_.insert(chat.guid).second) {
                return false;
            }
            plan_.chats.push_back(std::move(chat));
            return true;
        };
        for (int i = 0; i < direct; ++i) {
            // The test for i > 0 comes first because a twin needs a chat to copy. When the twin's
            // guid is taken, add refuses it and a new direct chat is made below.
            if (i > 0 && random_.chance(0.08) &&
                add(directTwin(static_cast<int>(random_.below(plan_.chats.size()))))) {
                continue;
            }
            // Moves on to the next partner until a chat gets a guid of its own, starting again
            // from the first partner when the list is used up.
            while (!add(directChat(partners[nextPartner++ % partners.size()]))) {
            }
        }
        const size_t firstGroup = plan_.chats.size();
        for (int i = 0; i < groups; ++i) {
            if (i > 0 && random_.chance(0.03)) {
                // Picks among the groups only: those are the chats from firstGroup to the end, and
                // i > 0 ensures there is at least one.
                const auto original = firstGroup + random_.below(plan_.chats.size() - firstGroup);
                if (add(groupTwin(static_cast<int>(original)))) {
                    continue;
                }
            }
            while (!add(groupChat())) {
            }
        }
        // Runs after all chats exist, so a twin, copied before its original had any weights, gets
        // weights of its own.
        for (Chat& chat : plan_.chats) {
            finishMembers(chat);
        }
    }

    std::string guidPrefix(bool sms, bool group) {
        // No draw is made for SMS. Otherwise about one chat in eight has the prefix "any" in place
        // of "iMessage", as in any;-; for a direct chat or any;+; for a group.
        const std::string service = sms ? "SMS" : random_.chance(0.12) ? "any" : "iMessage";
        return service + (group ? ";+;" : ";-;");
    }

    Chat directChat(int personIndex) {
        const Person& person = plan_.people[static_cast<size_t>(personIndex)];
        // The draw is made only for people with a second address, about one in five of whom is
        // written to there.
        const bool useSecondary = person.secondary && random_.chance(0.2);
        const Address& address = useSecondary ? *person.secondary : person.primary;
        Chat chat;
        // An SMS-only person reached at the second address makes an iMessage chat.
        chat.sms = person.smsOnly && !useSecondary;
        chat.identifier = address.id;
        chat.guid = guidPrefix(chat.sms, false) + chat.identifier;
        // A direct chat has no name, and the column says so in two ways: mostly as an empty
        // string, otherwise as NULL.
        chat.displayName = random_.chance(0.85) ? std::optional<std::string>("") : std::nullopt;
        const int64_t row = handleRow(address, !chat.sms);
        chat.participants = {row};
        chat.members = {Member{}, Member{personIndex, row, 0, 0}};
        return chat;
    }

    // The same conversation under a second guid and the same identifier, as a
    // Mac keeps when a thread moved between iMessage and SMS.
    Chat directTwin(int originalIndex) {
        Chat twin = plan_.chats[static_cast<size_t>(originalIndex)];
        // Follows the chain back to a chat that is no twin, so the service is flipped relative to
        // the first original and not relative to another twin.
        while (twin.twinOf >= 0) {
            twin = plan_.chats[static_cast<size_t>(twin.twinOf)];
        }
        const int person = twin.members[1].person;
        const Person& p = plan_.people[static_cast<size_t>(person)];
        // Whether the shared identifier is a phone number depends on which of the person's two
        // addresses the chat uses.
        const bool phone =
            twin.identifier == p.primary.id ? p.primary.phone : p.secondary && p.secondary->phone;
        twin.twinOf = originalIndex;
        // A phone chat changes over: iMessage becomes SMS and SMS becomes iMessage. An email chat
        // stays on iMessage and gets another guid prefix only.
        twin.sms = phone && !twin.sms;
        twin.guid = (twin.sms ? "SMS;-;" : "any;-;") + twin.identifier;
        // Happens when the chat that was picked has the "any" prefix itself. If the replacement is
        // taken too, add turns the twin away.
        if (twin.guid == plan_.chats[static_cast<size_t>(originalIndex)].guid) {
            twin.guid = "iMessage;-;" + twin.identifier;
        }
        // The country matters only if the handle row is new; for a known address and service
        // rowFor returns the row as it is.
        const Address address{twin.identifier, p.primary.country, std::nullopt, phone};
        const int64_t row = handleRow(address, !twin.sms);
        twin.participants = {row};
        twin.members = {Member{}, Member{person, row, 0, 0}};
        return twin;
    }

    Chat groupChat() {
        static constexpr double kSizeWeights[] = {10, 14, 14, 12, 10, 8, 6, 5, 4, 3, 2, 2, 1};
        // A group of three, the user and two friends, is the most common of all.
        static constexpr double kRealSizeWeights[] = {26, 14, 14, 12, 10, 8, 6, 5, 4, 3, 2, 2, 1};
        // The thirteen weights stand for 2 to 14 other people. With the real shapes the first
        // weighs 26 of 107, so about a quarter of these groups aim at two others.
        const int others =
            2 +
            static_cast<int>(
                WeightedChoice(o_.realShapes ? kRealSizeWeights : kSizeWeights).sample(random_));
        Chat chat;
        chat.group = true;
        chat.sms = random_.chance(0.08);
        std::string digits;
        // The first digit is drawn from 1 to 9 and the other seventeen from 0 to 9, so the number
        // has no leading zero.
        for (int i = 0; i < 18; ++i) {
            digits += static_cast<char>((i == 0 ? '1' : '0') + random_.below(i == 0 ? 9 : 10));
        }
        chat.identifier = "chat" + digits;
        chat.guid = guidPrefix(chat.sms, true) + chat.identifier;
        if (random_.chance(0.55)) {
            // Every fifth named group gets a name that says nothing.
            const size_t named = namedGroups_++;
            // named counts from 0, so the third, eighth and thirteenth named groups are the odd
            // ones, and named / 5 hands them the odd names 0, 1 and 2 in turn.
            chat.displayName =
                named % 5 == 2 ? oddGroupDisplayName(named / 5) : groupDisplayName(random_);
        } else if (random_.chance(0.5)) {
            chat.displayName = "";
        }
        chat.members = {Member{}};
        std::set<int> chosen;
        int attempts = 0;
        // The limit on attempts ends the loop when too few people fit, and the group then stays
        // smaller than planned. Popular people are drawn repeatedly, and chosen lets each of them
        // in once.
        while (static_cast<int>(chosen.size()) < others && attempts++ < 1000) {
            const int person = popularity_[popularityChoice_.sample(random_)];
            const Person& p = plan_.people[static_cast<size_t>(person)];
            // An SMS group takes people whose primary address is a phone number; an iMessage group
            // passes over those who have SMS only.
            if (chat.sms ? !p.primary.phone : p.smsOnly) {
                continue;
            }
            if (!chosen.insert(person).second) {
                continue;
            }
            const bool useSecondary = !chat.sms && p.secondary && random_.chance(0.1);
            const Address& address = useSecondary ? *p.secondary : p.primary;
            const int64_t row = handleRow(address, !chat.sms);
            chat.participants.push_back(row);
            chat.members.push_back(Member{person, row, 0, 0});
            // Writing to the same group from the phone and from the Mac.
            if (o_.realShapes && !chat.sms && p.secondary && random_.chance(0.5)) {
                // The second address counts only if one of the two is a phone number and the other
                // an email address. Both become participants, and writeEvent switches between
                // them.
                const Address& other = useSecondary ? p.primary : *p.secondary;
                if (other.phone != address.phone && !p.smsOnly) {
                    chat.members.back().alternateRow = handleRow(other, true);
                    chat.participants.push_back(chat.members.back().alternateRow);
                }
            }
        }
        // Someone who left the group still has messages in it.
        if (random_.chance(0.05)) {
            // This person joins the members, who write and react, but not the participants, so
            // chat_handle_join does not list them.
            const int person = popularity_[popularityChoice_.sample(random_)];
            const Person& p = plan_.people[static_cast<size_t>(person)];
            if (!chosen.contains(person) && (!chat.sms || p.primary.phone)) {
                chat.members.push_back(Member{person, handleRow(p.primary, !chat.sms), 0, 0});
            }
        }
        return chat;
    }

    Chat groupTwin(int originalIndex) {
        Chat twin = plan_.chats[static_cast<size_t>(originalIndex)];
        twin.twinOf = originalIndex;
        // Swaps "any" for "iMessage" and anything else for "any", while identifier, members and
        // participants stay those of the original.
        twin.guid = (twin.guid.starts_with("any") ? "iMessage;+;" : "any;+;") + twin.identifier;
        if (random_.chance(0.5)) {
            twin.displayName.reset();
        }
        return twin;
    }

    // Decides who writes and who reacts in a chat, and how often tapbacks occur in it.
    void finishMembers(Chat& chat) {
        const size_t n = chat.members.size();
        chat.writeWeights.assign(n, 1);
        chat.reactWeights.assign(n, 1);
        if (!chat.group) {
            // Against the partner's weight of 1, the user's 0.8 to 1.25 means writing between 44
            // and 56 percent of a direct chat.
            chat.writeWeights[0] = 0.8 + random_.unit() * 0.45;
        } else {
            // Zipf over the members in a random order, the user included.
            std::vector<size_t> order(n);
            for (size_t i = 0; i < n; ++i) {
                order[i] = i;
            }
            random_.shuffle(order);
            const auto zipf = zipfWeights(n, 1.0);
            for (size_t rank = 0; rank < n; ++rank) {
                // The weight is 1 divided by the rank: in a group of three the weights 1, 0.5 and
                // 0.33 give about 55, 27 and 18 percent of the messages.
                chat.writeWeights[order[rank]] = zipf[rank];
            }
        }
        for (size_t i = 0; i < n; ++i) {
            const double reactiveness =
                i == 0 ? myReactiveness_
                       : plan_.people[static_cast<size_t>(chat.members[i].person)].reactiveness;
            chat.reactWeights[i] = chat.writeWeights[i] * reactiveness;
            if (n > 1) {
                // Drawing from n - 1 values and stepping over i leaves the member out: with n = 4
                // and i = 1 the draws 0, 1, 2 become 0, 2, 3.
                const auto favorite = static_cast<size_t>(random_.below(n - 1));
                chat.members[i].favorite =
                    static_cast<int16_t>(favorite >= i ? favorite + 1 : favorite);
            }
        }
        // A silent watcher: writes almost nothing, reacts to everything.
        if (chat.group && n >= 5 && random_.chance(0.3)) {
            // Index 0 is skipped, so the user is not made the watcher.
            const size_t lurker = 1 + random_.below(n - 1);
            // Has to come before the next line, since it builds on the writing weight before that
            // is cut to a twenty-fifth.
            chat.reactWeights[lurker] = chat.writeWeights[lurker] * 6;
            chat.writeWeights[lurker] *= 0.04;
        }
        // At a reaction share of 0.15 a group lands between 0.126 and 0.294 and a direct chat
        // between 0.081 and 0.189. The cap of 0.6 keeps room for ordinary messages, the ones
        // tapbacks can refer to, when the share is set high.
        chat.reactionRate = std::min(
            0.6, o_.reactionShare * (chat.group ? 1.4 : 0.9) * (0.6 + 0.8 * random_.unit()));
        chat.archived = random_.chance(0.03);
    }

    // Shares out the messages among the chats, then gives every chat its start and end, which
    // depend on how many messages it got.
    void assignMessageCounts() {
        const size_t n = plan_.chats.size();
        if (n == 0) {
            return;
        }
        // A few chats exist without any message.
        std::vector<bool> empty(n, false);
        // 20 chats give one empty chat and 500 give ten. The same chat can be drawn twice, so
        // these numbers are upper limits; with fewer than ten chats none is left empty on purpose.
        const size_t emptyCount = n >= 10 ? std::max<size_t>(1, n / 50) : 0;
        for (size_t i = 0; i < emptyCount; ++i) {
            empty[random_.below(n)] = true;
        }
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i) {
            order[i] = i;
        }
        random_.shuffle(order);
        const auto zipf = zipfWeights(n, 1.0);
        std::vector<double> weights(n, 0);
        for (size_t rank = 0; rank < n; ++rank) {
            const Chat& chat = plan_.chats[order[rank]];
            // The weight goes by rank in the shuffled order: the first chat counts twice as much
            // as the second. A twin gets a fifth of what its rank would give, an empty chat
            // nothing.
            weights[order[rank]] =
                empty[order[rank]] ? 0 : zipf[rank] * (chat.twinOf >= 0 ? 0.2 : 1);
        }
        // WeightedChoice needs at least one positive weight.
        if (std::all_of(empty.begin(), empty.end(), [](bool e) { return e; })) {
            weights[0] = 1;
        }
        const WeightedChoice choice(weights);
        // One draw per message, so the counts add up to messageCount exactly.
        for (int64_t m = 0; m < o_.messageCount; ++m) {
            ++plan_.chats[choice.sample(random_)].messages;
        }
        const int64_t span = o_.lastDate - o_.firstDate;
        // A chat holding a twentieth of all messages is big, though not with fewer than 50
        // messages: the line is at 500 for a history of 10,000.
        const int64_t big = std::max<int64_t>(50, o_.messageCount / 20);
        // The busiest conversation is as old as the history itself.
        Chat& busiest =
            *std::max_element(plan_.chats.begin(), plan_.chats.end(),
                              [](const Chat& a, const Chat& b) { return a.messages < b.messages; });
        // Gives one chat the whole period from firstDate to lastDate. The others start at random
        // points within it.
        busiest.start = o_.firstDate;
        busiest.end = o_.lastDate;
        for (Chat& chat : plan_.chats) {
            // Compared by address, as busiest refers to an element of the same vector.
            if (&chat == &busiest) {
                continue;
            }
            // Big chats begin in the first 30 percent of the period and last to its end. Smaller
            // ones begin anywhere in the first 85 percent, and four in ten of them end early.
            if (chat.messages >= big) {
                chat.start = o_.firstDate +
                             static_cast<int64_t>(static_cast<double>(span) * 0.3 * random_.unit());
                chat.end = o_.lastDate;
            } else {
                chat.start = o_.firstDate + static_cast<int64_t>(static_cast<double>(span) * 0.85 *
                                                                 random_.unit());
                chat.end = random_.chance(0.6)
                               ? o_.lastDate
                               : chat.start + static_cast<int64_t>(
                                                  static_cast<double>(o_.lastDate - chat.start) *
                                                  (0.1 + 0.9 * random_.unit()));
            }
            // Gives a chat that ended early at least two days, but not beyond lastDate.
            chat.end = std::max(chat.end, std::min(o_.lastDate, chat.start + 2 * kDay));
        }
    }

    // Returns exactly chat.messages times in ascending order, in Unix nanoseconds, made as bursts
    // that each start at a plausible hour.
    std::vector<int64_t> messageTimes(const Chat& chat) {
        // People write in bursts, more in the evening, more in recent years.
        static constexpr double kHourWeights[24] = {2, 1, 1, 0.5, 0.5, 0.5, 1, 3,  5,  6,  6, 7,
                                                    8, 7, 6, 6,   7,   8,   9, 10, 11, 10, 8, 5};
        // Shared by all calls and never changed; the weights belong to the hours 0 to 23 of the
        // user's local day.
        static const WeightedChoice hours(kHourWeights);
        std::vector<int64_t> times;
        times.reserve(static_cast<size_t>(chat.messages));
        const auto cap = static_cast<uint64_t>(chat.group ? 30 : 16);
        // Picks where a burst begins. In seven of ten cases it takes the larger of two uniform
        // numbers, whose average is two thirds, which shifts activity towards the end of the
        // chat's life.
        auto sessionStart = [&] {
            // Mostly growing activity over the chat's life, some of it even.
            const double u =
                random_.chance(0.7) ? std::max(random_.unit(), random_.unit()) : random_.unit();
            const int64_t base =
                chat.start + static_cast<int64_t>(static_cast<double>(chat.end - chat.start) * u);
            // Changes to local time to find the day, sets the drawn local hour on it and changes
            // back: 01:00 UTC belongs to the previous local day, and hour 20 of that day is 01:00
            // UTC again.
            const int64_t localDay = (base + kUserUtcOffset) / kDay;
            const int64_t t = localDay * kDay + static_cast<int64_t>(hours.sample(random_)) * 3600 +
                              random_.between(0, 3599) - kUserUtcOffset;
            // A new hour on the first or last day can fall outside the chat's life, so it is
            // pulled back to the nearer end.
            return std::clamp(t, chat.start, chat.end);
        };
        while (static_cast<int64_t>(times.size()) < chat.messages) {
            const uint64_t left = static_cast<uint64_t>(chat.messages) - times.size();
            // The nested draw favours short bursts. The inner result is at most min(left, cap) -
            // 1, so size is at most left and the loop cannot produce too many times.
            const uint64_t size = 1 + random_.below(1 + random_.below(std::min(left, cap)));
            int64_t t = sessionStart();
            for (uint64_t k = 0; k < size; ++k) {
                if (k > 0) {
                    // Gaps within a burst: 65 percent last up to a minute and a half, 25 percent
                    // up to 15 minutes, 8 percent up to an hour and 2 percent up to four hours.
                    const uint64_t g = random_.below(100);
                    t += g < 65   ? random_.between(3, 90)
                         : g < 90 ? random_.between(90, 900)
                         : g < 98 ? random_.between(900, 3600)
                                  : random_.between(3600, 4 * 3600);
                    // A burst that runs past the chat's end continues at a new random start;
                    // clamping would pile messages up on the last second.
                    if (t > chat.end) {
                        t = sessionStart();
                    }
                }
                // The random fraction can carry a message up to a second past lastDate, which
                // deleteDate allows for.
                times.push_back(t * kNanos + random_.between(0, kNanos - 1));
            }
        }
        // Bursts are drawn in no order and may overlap. After sorting, the position of a time
        // becomes the event's local index.
        std::sort(times.begin(), times.end());
        return times;
    }

    // Walks through a chat's times in order and decides for each whether it is a tapback, a system
    // row or an ordinary message. Targets are chosen from messages already passed, so a tapback
    // always refers to an earlier row.
    void planEvents(int chatIndex) {
        Chat& chat = plan_.chats[static_cast<size_t>(chatIndex)];
        if (chat.messages == 0) {
            return;
        }
        const std::vector<int64_t> times = messageTimes(chat);
        chat.lastMessageNs = times.back();
        const WeightedChoice writers(chat.writeWeights);
        const WeightedChoice reactors(chat.reactWeights);
        // Two parallel rings over the last 32 ordinary messages. The ordinary message with index k
        // in ordinary sits in slot k % 32.
        std::array<int32_t, kRecentWindow> recentLocal{};
        std::array<int16_t, kRecentWindow> recentWriter{};
        std::vector<int32_t> ordinary;  // every ordinary message, for rare old targets
        // The chat's most recent tapback that can still be taken back; one is remembered, not a
        // list.
        struct LastTapback {
            int16_t member;
            int32_t target;
            int16_t type;
        };
        std::optional<LastTapback> last;

        for (int32_t i = 0; i < static_cast<int32_t>(times.size()); ++i) {
            Event e;
            e.unixNs = times[static_cast<size_t>(i)];
            e.chat = chatIndex;
            e.local = i;
            // The emptiness test comes first: chooseTarget needs a message to choose, so the first
            // row of a chat cannot be a tapback.
            if (!ordinary.empty() && random_.chance(chat.reactionRate)) {
                e.kind = chat.sms ? EventKind::TapbackAsText : EventKind::Associated;
                if (last && random_.chance(kRemovalShare)) {
                    // Undoing repeats member and target and adds 1000 to the type, 2003 becoming
                    // 3003. Clearing last keeps the same tapback from being undone twice.
                    e.member = last->member;
                    e.target = last->target;
                    e.associatedType = static_cast<int16_t>(last->type + 1000);
                    last.reset();
                } else {
                    e.member = static_cast<int16_t>(reactors.sample(random_));
                    e.associatedType = static_cast<int16_t>(tapbackType(e.unixNs));
                    e.target = chooseTarget(chat, e.member, recentLocal, recentWriter, ordinary);
                    // Real histories also take back sticker tapbacks (3007).
                    const int lastUndone = o_.realShapes ? 2007 : 2006;
                    // Leaves out 1000, the placed sticker, which is not taken back.
                    if (e.associatedType >= 2000 && e.associatedType <= lastUndone) {
                        last = LastTapback{e.member, e.target, e.associatedType};
                    }
                }
            } else if (o_.realShapes ? i > 0 && random_.chance(chat.group ? kGroupSystemShare
                                                                          : kDirectSystemShare)
                                     : chat.group && i > 0 && random_.chance(0.002)) {
                // Reached for i > 0 only, so a chat does not open with a system row.
                e.kind = EventKind::System;
                e.member = static_cast<int16_t>(writers.sample(random_));
                if (o_.realShapes) {
                    e.shape = systemShape(chat.group);
                }
            } else {
                e.member = static_cast<int16_t>(writers.sample(random_));
                if (chat.group && random_.chance(0.001)) {
                    // About one group message in a thousand. The writer has been drawn already and
                    // is replaced, and the ring below stores -1, which equals no member's
                    // favourite.
                    e.member = kUnknownSender;
                }
                if (o_.realShapes) {
                    e.shape = messageShape(chat, e.unixNs);
                }
                if (e.shape != Shape::Unsent) {  // nothing left to tap back on
                    // Taken before push_back, when the size is still the index the new message is
                    // about to get; chooseTarget computes its slots by the same rule.
                    const size_t slot = ordinary.size() % kRecentWindow;
                    recentLocal[slot] = i;
                    recentWriter[slot] = e.member;
                    ordinary.push_back(i);
                }
            }
            plan_.events.push_back(e);
        }
    }

    // Direct chats get no membership, name or photo changes. Each weight belongs to the shape at
    // the same position, so an entry has to be added to both arrays.
    Shape systemShape(bool group) {
        static constexpr Shape kGroupShapes[] = {Shape::MembersChanged, Shape::Renamed,
                                                 Shape::GroupChanged,   Shape::Location,
                                                 Shape::KeptAudio,      Shape::FaceTime};
        static constexpr double kGroupWeights[] = {30, 15, 20, 5, 10, 20};
        static constexpr Shape kDirectShapes[] = {Shape::Location, Shape::KeptAudio,
                                                  Shape::FaceTime};
        static constexpr double kDirectWeights[] = {25, 35, 40};
        static const WeightedChoice groupChoice(kGroupWeights);
        static const WeightedChoice directChoice(kDirectWeights);
        return group ? kGroupShapes[groupChoice.sample(random_)]
                     : kDirectShapes[directChoice.sample(random_)];
    }

    Shape messageShape(const Chat& chat, int64_t unixNs) {
        // SMS and messages sent before editing existed cannot be unsent or edited, and no draw is
        // made for them. Deletion applies to all.
        if (!chat.sms && unixNs / kNanos >= kEditingSince) {
            if (random_.chance(kUnsentShare)) {
                return Shape::Unsent;
            }
            if (random_.chance(kEditedShare)) {
                return Shape::Edited;
            }
        }
        return random_.chance(kDeletedShare) ? Shape::Deleted : Shape::Plain;
    }

    int tapbackType(int64_t unixNs) {
        // Built from kTapbackKinds itself, so a sampled position is valid as an index into that
        // table.
        static constexpr auto kWeights = [] {
            std::array<double, std::size(kTapbackKinds)> w{};
            for (size_t i = 0; i < w.size(); ++i) {
                w[i] = kTapbackKinds[i].perMille;
            }
            return w;
        }();
        static const WeightedChoice choice(kWeights);
        const int type = kTapbackKinds[choice.sample(random_)].type;
        // Before emoji tapbacks existed these draws are replaced and not repeated: an emoji turns
        // into type 2003 and a sticker tapback into the older placed sticker, 1000.
        if ((type == 2006 || type == 2007) && unixNs / kNanos < kEmojiTapbacksSince) {
            return type == 2006 ? 2003 : 1000;
        }
        return type;
    }

    // Tries three ways in turn: rarely a message from long ago, then often the newest one by the
    // reactor's favourite, otherwise one close to the end. ordinary must not be empty.
    int32_t chooseTarget(const Chat& chat, int16_t reactor,
                         const std::array<int32_t, kRecentWindow>& recentLocal,
                         const std::array<int16_t, kRecentWindow>& recentWriter,
                         const std::vector<int32_t>& ordinary) {
        // Each step back is three quarters as likely as the one before, so the newest message
        // takes about a quarter of the draws.
        static const WeightedChoice distance = [] {
            std::array<double, kRecentWindow> w{};
            double v = 1;
            for (double& x : w) {
                x = v;
                v *= 0.75;
            }
            return WeightedChoice(w);
        }();
        const size_t available = std::min<size_t>(ordinary.size(), kRecentWindow);
        const size_t newest = ordinary.size() - 1;
        if (ordinary.size() > kRecentWindow && random_.chance(0.01)) {
            // Picks among messages that have left the window: with 100 ordinary messages the
            // indexes 0 to 67, the window being 68 to 99.
            return ordinary[random_.below(ordinary.size() - kRecentWindow)];
        }
        const int16_t favorite = chat.members[static_cast<size_t>(reactor)].favorite;
        if (random_.chance(0.35)) {
            // Searches from the newest backwards; a favourite who has not written within the
            // window leaves the choice to the steps below.
            for (size_t d = 0; d < available; ++d) {
                const size_t slot = (newest - d) % kRecentWindow;
                if (recentWriter[slot] == favorite) {
                    return recentLocal[slot];
                }
            }
        }
        size_t slot = 0;
        // The second try exists to avoid reacting to one's own message. Its result stands whatever
        // it is, so this still happens now and then. The min keeps to slots that have been filled.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const size_t d = std::min(distance.sample(random_), available - 1);
            slot = (newest - d) % kRecentWindow;
            if (recentWriter[slot] != reactor) {
                break;
            }
        }
        return recentLocal[slot];
    }

    void assignChatRows() {
        // Chat rows are created when a conversation starts; twins follow.
        std::vector<size_t> order(plan_.chats.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        // Sorted by start time, with the index deciding between equal starts so that the order is
        // definite.
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return std::make_pair(plan_.chats[a].start, a) <
                   std::make_pair(plan_.chats[b].start, b);
        });
        int64_t row = 0;
        for (size_t index : order) {
            // About one chat in fifty is preceded by a gap of one to three unused row ids, as if
            // chats had been deleted. A chat's row id is thus not its index plus one.
            row += random_.chance(0.02) ? 1 + random_.between(1, 3) : 1;
            plan_.chats[index].rowid = row;
        }
    }

    const HistoryOptions& o_;
    Random& random_;
    Plan plan_;
    std::vector<int> popularity_;
    WeightedChoice popularityChoice_;
    // Every guid given out so far; chat.guid is UNIQUE in the database, and a repeated one would
    // make the insert fail.
    std::set<std::string> chatGuids_;
    size_t namedGroups_ = 0;
    double myReactiveness_ = 1.2;
};

// --------------------------------------------------------------------- writing

struct RecentText {
    // Tells whose text occupies the slot. A reader has to compare it with the message it wants,
    // since slots are used again.
    int32_t local = -1;
    std::string text;
    int attachments = 0;
    bool caption = false;
};
// Slots per chat. This is more than kRecentWindow because positions count every row of the chat,
// tapbacks and system rows included, while the window counts ordinary messages.
constexpr size_t kTextRing = 128;

// Deletes a half-written database when generation ends in an exception; generateHistory disarms it
// once everything has worked.
class FileRemover {
  public:
    explicit FileRemover(std::filesystem::path path) : path_(std::move(path)) {}
    FileRemover(const FileRemover&) = delete;
    FileRemover& operator=(const FileRemover&) = delete;
    ~FileRemover() {
        if (armed_) {
            removeWithCompanions(path_);
        }
    }
    void disarm() { armed_ = false; }

    // Takes SQLite's side files along, because a -wal or journal left from an old database must
    // not end up beside a new one of the same name. Errors are ignored, which covers files that do
    // not exist.
    static void removeWithCompanions(const std::filesystem::path& path) {
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            std::filesystem::remove(path.string() + suffix, ignored);
        }
    }

  private:
    std::filesystem::path path_;
    bool armed_ = true;
};

// Describes an attachment row. The byte range feeds total_bytes; no file of that size is written.
struct AttachmentKind {
    std::string_view uti;
    std::string_view mime;
    std::string_view prefix;
    std::string_view extension;
    int64_t minBytes;
    int64_t maxBytes;
};
// Any entry may be drawn for an ordinary message, but writeAttachments uses entry 0 for every
// sticker, so that place has to stay with an image.
constexpr AttachmentKind kAttachmentKinds[] = {
    {"public.heic", "image/heic", "IMG_", "HEIC", 800'000, 4'000'000},
    {"public.jpeg", "image/jpeg", "IMG_", "JPG", 150'000, 3'000'000},
    {"public.png", "image/png", "Screenshot 2024-0", "png", 200'000, 2'500'000},
    {"com.apple.quicktime-movie", "video/quicktime", "IMG_", "MOV", 2'000'000, 90'000'000},
    {"com.apple.coreaudio-format", "audio/x-caf", "Audio Message", "caf", 20'000, 900'000},
    {"com.adobe.pdf", "application/pdf", "Document ", "pdf", 40'000, 6'000'000},
    {"public.vcard", "text/vcard", "Contact ", "vcf", 500, 40'000},
};

// Rows of consecutive messages, built on the generating thread and inserted
// on the writing one.
struct Batch {
    // The number of messages at which a batch is handed over; attachments are not limited.
    static constexpr size_t kMessages = 2048;
    std::vector<RowValues> messages;
    // chat, message, date, and the date it was deleted (0: in the chat)
    std::vector<std::array<int64_t, 4>> joins;
    // Entry i of attachmentJoins belongs to entry i here, just as joins belongs to messages.
    std::vector<RowValues> attachments;
    std::vector<std::array<int64_t, 2>> attachmentJoins;
    size_t messageCount = 0;
    size_t attachmentCount = 0;

    // Resets the counters but keeps the RowValues, whose memory is used again. Entries past the
    // counters are leftovers and must not be read.
    void reset() {
        messageCount = 0;
        attachmentCount = 0;
        joins.clear();
        attachmentJoins.clear();
    }
    RowValues& nextMessage(int parameters) { return next(messages, messageCount, parameters); }
    RowValues& nextAttachment(int parameters) {
        return next(attachments, attachmentCount, parameters);
    }

  private:
    // Returns the next row, cleared of its previous use. The reference holds until the same vector
    // grows; writeEvent can keep its message row while attachments are added because those live in
    // another vector.
    static RowValues& next(std::vector<RowValues>& rows, size_t& used, int parameters) {
        if (used == rows.size()) {
            rows.emplace_back(parameters);
        }
        RowValues& row = rows[used++];
        row.clear();
        return row;
    }
};

// Hands batches from one generating thread to the writing thread and back, so
// text generation overlaps SQLite's work. The order of batches is kept.
class BatchChannel {
  public:
    // Generating side: an empty batch, or nullptr once the writer gave up.
    Batch* takeEmpty() {
        // Waiting here limits how far generation gets ahead: with all three batches full or in use
        // it pauses until one comes back. A stop outranks an empty batch that is available.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !empty_.empty() || stopped_; });
        if (stopped_) {
            return nullptr;
        }
        Batch* batch = empty_.front();
        empty_.pop_front();
        return batch;
    }
    void sendFull(Batch* batch) {
        {
            std::lock_guard lock(mutex_);
            full_.push_back(batch);
        }
        changed_.notify_all();
    }
    // Called once at the end of the generating thread, with null after a normal end or with the
    // exception that ended it.
    void finish(std::exception_ptr error) {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
            error_ = std::move(error);
        }
        changed_.notify_all();
    }

    // Writing side: the next full batch in order, nullptr at the end; rethrows
    // what stopped the generating side.
    Batch* takeFull() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !full_.empty() || finished_; });
        // Full batches are handed out before the end or an error is reported, so nothing that was
        // sent is lost.
        if (!full_.empty()) {
            Batch* batch = full_.front();
            full_.pop_front();
            return batch;
        }
        if (error_) {
            std::rethrow_exception(error_);
        }
        return nullptr;
    }
    void giveBack(Batch* batch) {
        {
            std::lock_guard lock(mutex_);
            empty_.push_back(batch);
        }
        changed_.notify_all();
    }
    // The writer is done, early or not: the generating side stops waiting.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

  private:
    // Three batches let one be filled and one be inserted while a third waits. The queues hold
    // pointers into this array, so the channel has to stay where it is.
    std::array<Batch, 3> storage_;
    std::mutex mutex_;
    // Both sides wait on this one variable for different conditions, which is why every change
    // notifies all.
    std::condition_variable changed_;
    std::deque<Batch*> empty_{&storage_[0], &storage_[1], &storage_[2]};
    std::deque<Batch*> full_;
    bool finished_ = false;
    bool stopped_ = false;
    std::exception_ptr error_;
};

// The generating thread, stopped and joined on every path out of the writer.
class GeneratorThread {
  public:
    template <class Body>
    GeneratorThread(BatchChannel& channel, Body&& body)
        : channel_(channel), thread_(std::forward<Body>(body)) {}
    GeneratorThread(const GeneratorThread&) = delete;
    GeneratorThread& operator=(const GeneratorThread&) = delete;
    ~GeneratorThread() {
        // The stop has to precede the join: if the writing side threw, the generator may be
        // waiting for an empty batch nobody will return, and the join would never end.
        channel_.stop();
        thread_.join();
    }

  private:
    BatchChannel& channel_;
    std::thread thread_;
};

// Expands the planned events into rows. The random sequence, the rings and the row counters carry
// on from one call to the next, so writeMessages has to be given the events in order and without
// gaps. Its random sequence is separate from the one Planner used.
class Writer {
  public:
    Writer(const HistoryOptions& options, const Plan& plan, WriteConnection& db)
        : o_(options),
          plan_(plan),
          db_(db),
          random_(mix64(options.seed ^ 0x7E57'0000'0000'0001ULL)),
          recent_(plan.chats.size() * kTextRing),
          lastTapbackGuid_(plan.chats.size()) {}

    // To be called once, ahead of writeMessages. It draws from the same random sequence, here on
    // the calling thread, before any generating thread exists.
    void writeFixedTables() {
        auto properties =
            db_.prepare("INSERT INTO _SqliteDatabaseProperties (key, value) VALUES (?, ?)");
        const std::pair<std::string_view, std::string> rows[] = {
            {"_ClientVersion", "17300"},
            {"__CSDBRecordSequenceNumber", std::to_string(plan_.events.size() + 1000)},
            {"counter_last_reset", "0"},
            {"counter_in_all", std::to_string(plan_.events.size() / 2)},
            {"counter_out_all", std::to_string(plan_.events.size() / 3)},
        };
        for (const auto& [key, value] : rows) {
            properties.bind(1, key).bind(2, value).run();
        }

        auto handle = db_.prepare(
            "INSERT INTO handle (ROWID, id, country, service, uncanonicalized_id,"
            " person_centric_id) VALUES (?, ?, ?, ?, ?, NULL)");
        int64_t row = 0;
        for (const Handle& h : plan_.handles.rows()) {
            // Counts from 1 in the order of the table, which gives the same ids that
            // HandleTable::rowFor returned.
            handle.bind(1, ++row).bind(2, h.id).bind(3, h.country).bind(4, h.service);
            handle.bind(5, h.uncanonicalized).run();
        }

        // state and successful_query are literals in the VALUES list, so the bind numbers run one
        // behind the column positions after style and two behind after successful_query.
        auto chat = db_.prepare(
            "INSERT INTO chat (ROWID, guid, style, state, account_id, chat_identifier,"
            " service_name, room_name, account_login, is_archived, last_addressed_handle,"
            " display_name, group_id, is_filtered, successful_query, last_read_message_timestamp,"
            " ck_sync_state, original_group_id, cloudkit_record_id)"
            " VALUES (?,?,?,3,?,?,?,?,?,?,?,?,?,?,1,?,?,?,?)");
        auto participant =
            db_.prepare("INSERT INTO chat_handle_join (chat_id, handle_id) VALUES (?, ?)");
        std::vector<size_t> order(plan_.chats.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        // Inserts in ascending row id, so each chat is appended at the end of the table.
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return plan_.chats[a].rowid < plan_.chats[b].rowid; });
        for (size_t index : order) {
            const Chat& c = plan_.chats[index];
            // Keyed by the chat's index, so a twin has another group id than its original although
            // they share the identifier.
            const std::string groupId = stableUuid(o_.seed, kChatDomain, index);
            chat.bind(1, c.rowid).bind(2, c.guid).bind(3, int64_t{c.group ? 43 : 45});
            chat.bind(4, c.sms ? kSmsAccountGuid : kIMessageAccountGuid);
            chat.bind(5, c.identifier).bind(6, c.sms ? "SMS"sv : "iMessage"sv);
            // Direct chats leave parameter 7 unbound to get NULL, which relies on run() clearing
            // what the previous chat bound.
            if (c.group) {
                chat.bind(7, c.identifier);
            }
            chat.bind(8, c.sms ? "P:" + std::string(kMyPhone) : "E:" + std::string(kMyEmail));
            chat.bind(9, int64_t{c.archived}).bind(10, c.sms ? kMyPhone : kMyEmail);
            chat.bind(11, c.displayName).bind(12, groupId);
            // Marks identifiers of up to six characters as filtered, which here applies to the two
            // short codes.
            chat.bind(13, int64_t{c.identifier.size() <= 6});
            chat.bind(14, c.lastMessageNs > 0 ? appleDate(c.lastMessageNs) : 0);
            chat.bind(15, int64_t{random_.chance(0.9) ? 1 : 0}).bind(16, groupId);
            if (random_.chance(0.8)) {
                // The offset of 2^40 keeps these keys clear of the plain indexes used for the
                // group ids in the same domain.
                chat.bind(17, stableUuid(o_.seed, kChatDomain, index + (1ULL << 40)));
            }
            chat.run();
            for (int64_t h : c.participants) {
                // A handle may be listed once per chat under UNIQUE(chat_id, handle_id); groupChat
                // ensures this by taking each person once, with addresses nobody else has.
                participant.bind(1, c.rowid).bind(2, h).run();
            }
        }
    }

    // Writes events [from, to) in order; message ROWIDs continue from the
    // previous call.
    void writeMessages(size_t from, size_t to) {
        auto message = db_.prepare(kMessageInsert);
        auto join = db_.prepare(
            "INSERT INTO chat_message_join (chat_id, message_id, message_date) VALUES (?, ?, ?)");
        // The table for deleted messages exists only with the real shapes, and preparing the
        // statement without it would fail.
        std::optional<WriteStatement> deleted;
        if (o_.realShapes) {
            deleted = db_.prepare(
                "INSERT INTO chat_recoverable_message_join (chat_id, message_id, delete_date)"
                " VALUES (?, ?, ?)");
        }
        auto attachment = db_.prepare(
            "INSERT INTO attachment (ROWID, guid, created_date, start_date, filename, uti,"
            " mime_type, transfer_state, is_outgoing, transfer_name, total_bytes)"
            " VALUES (?, ?, ?, 0, ?, ?, ?, 5, ?, ?, ?)");
        auto messageAttachment = db_.prepare(
            "INSERT INTO message_attachment_join (message_id, attachment_id) VALUES (?, ?)");
        BatchChannel channel;
        // Declared last: joined (and asked to stop) before the channel goes.
        GeneratorThread generator(channel, [&] {
            try {
                // Everything the lambda changes in the Writer, such as random_, recent_ and the
                // counters, is touched by this thread alone while it runs. The database is left to
                // the calling thread.
                for (size_t i = from; i < to;) {
                    Batch* batch = channel.takeEmpty();
                    if (!batch) {
                        // The writing side gave up; its own exception is already on the way, so
                        // ending quietly is enough.
                        break;
                    }
                    batch->reset();
                    for (; i < to && batch->messageCount < Batch::kMessages; ++i) {
                        writeEvent(plan_.events[i], *batch);
                    }
                    channel.sendFull(batch);
                }
                channel.finish(nullptr);
            } catch (...) {
                // An exception must not leave the thread, as that would end the program. The
                // channel carries it over and takeFull throws it again.
                channel.finish(std::current_exception());
            }
        });
        // Batches arrive in the order they were filled, so messages go in with ascending row ids.
        while (Batch* batch = channel.takeFull()) {
            for (size_t i = 0; i < batch->messageCount; ++i) {
                message.bind(batch->messages[i]).run();
                const auto& [chat, row, date, deletedAt] = batch->joins[i];
                // A deleted message is entered in the recovery table instead of chat_message_join,
                // not in both.
                if (deletedAt != 0) {
                    deleted->bind(1, chat).bind(2, row).bind(3, deletedAt).run();
                } else {
                    join.bind(1, chat).bind(2, row).bind(3, date).run();
                }
            }
            for (size_t i = 0; i < batch->attachmentCount; ++i) {
                attachment.bind(batch->attachments[i]).run();
                const auto& [row, attachmentRow] = batch->attachmentJoins[i];
                messageAttachment.bind(1, row).bind(2, attachmentRow).run();
            }
            // Comes after the last use of the batch, because from here on the generating thread
            // may overwrite it.
            channel.giveBack(batch);
        }
    }

  private:
    // Column positions of kMessageInsert.
    enum Column : int {
        // Parameter numbers start at 1 in SQLite. The list has to follow the column order of
        // kMessageInsert exactly, since a shifted entry would silently put values into the wrong
        // column.
        kRowid = 1,
        kGuid,
        kText,
        kHandleId,
        kCountry,
        kAttributedBody,
        kService,
        kAccount,
        kAccountGuid,
        kError,
        kDate,
        kDateRead,
        kDateDelivered,
        kIsDelivered,
        kIsFromMe,
        kIsEmpty,
        kIsRead,
        kIsSent,
        kHasDdResults,
        kCacheHasAttachments,
        kCacheRoomnames,
        kWasDataDetected,
        kIsAudioMessage,
        kIsPlayed,
        kDatePlayed,
        kItemType,
        kOtherHandle,
        kGroupTitle,
        kGroupActionType,
        kAssociatedGuid,
        kAssociatedType,
        kBalloonBundleId,
        kExpressiveSendStyleId,
        kAssociatedRangeLength,
        kDestinationCallerId,
        kReplyToGuid,
        kThreadOriginatorGuid,
        kThreadOriginatorPart,
        kDateEdited,
        kPartCount,
        kCkSyncState,
        kWasDowngraded,
        kAssociatedEmoji,
        kMessageSummaryInfo,
        kDateRetracted,
        kShareStatus,
        kShareDirection,
        // One more than the 47 parameters; writeEvent sizes its rows with kColumnCount - 1.
        kColumnCount
    };
    // The last four columns, version, type, is_finished and associated_message_range_location, are
    // literals and have no entry in Column.
    static constexpr const char* kMessageInsert =
        "INSERT INTO message (ROWID, guid, text, handle_id, country, attributedBody, service,"
        " account, account_guid, error, date, date_read, date_delivered, is_delivered,"
        " is_from_me, is_empty, is_read, is_sent, has_dd_results, cache_has_attachments,"
        " cache_roomnames, was_data_detected, is_audio_message, is_played, date_played,"
        " item_type, other_handle, group_title, group_action_type, associated_message_guid,"
        " associated_message_type, balloon_bundle_id, expressive_send_style_id,"
        " associated_message_range_length, destination_caller_id, reply_to_guid,"
        " thread_originator_guid, thread_originator_part, date_edited, part_count,"
        " ck_sync_state, was_downgraded, associated_message_emoji, message_summary_info,"
        " date_retracted, share_status, share_direction, version, type,"
        " is_finished, associated_message_range_location)"
        " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
        "?,?,?,?,?,?,?,?,?,10,0,1,0)";

    // Chooses the unit by the message's age: one minute after the start of 2001 is 60 for messages
    // before secondsDatesBefore and 60,000,000,000 for later ones.
    int64_t appleDate(int64_t unixNs) const {
        const int64_t seconds = unixNs / kNanos;
        if (seconds < o_.secondsDatesBefore) {
            return seconds - kAppleEpochOffset;
        }
        return unixNs - kAppleEpochOffset * kNanos;
    }

    // Same unit as the row's date.
    int64_t later(int64_t unixNs, int64_t byNs) const { return appleDate(unixNs + byNs); }

    // Works for any position in any chat, written or not, so replies and tapbacks need no lookup.
    std::string guidOf(int chat, int32_t local) const {
        return stableUuid(o_.seed, kMessageDomain, messageKey(chat, local));
    }

    // Finds the slot by position modulo 128, so local 200 shares slot 72 with local 72. Whether
    // the slot still holds the wanted message is for the caller to check.
    RecentText& recent(int chat, int32_t local) {
        return recent_[static_cast<size_t>(chat) * kTextRing +
                       static_cast<size_t>(local) % kTextRing];
    }

    // How a tapback names its target; a few targets are gone or malformed.
    std::string associatedGuid(const Event& e, const RecentText* target) const {
        // A hash in place of a draw: the same member reacting to the same message gets the same
        // form of guid, and the random sequence does not move.
        const uint64_t h = mix64(o_.seed ^ mix64(messageKey(e.chat, e.target) * 31 +
                                                 static_cast<uint64_t>(e.member + 7)));
        const std::string guid = guidOf(e.chat, e.target);
        // Of 1000 values, 8 give a target that does not exist, 4 a malformed or unusual string, 58
        // the bp: form and the other 930 a p: form with a part number.
        const uint64_t pick = h % 1000;
        if (pick < 8) {  // the target was deleted
            return "p:0/" + stableUuid(o_.seed, kDanglingDomain, h);
        }
        if (pick < 12) {
            switch ((h >> 20) % 7) {
                case 0:
                    return "p:0/";
                case 1:
                    return "";
                case 2:
                    return "  p:0/" + guid + " \n";
                case 3:
                    return guid;
                case 4:
                    return "bp:";
                case 5:
                    return "p:0/" + asciiLower(guid);
                default:
                    return "p:/" + guid;
            }
        }
        if (pick < 70) {
            return "bp:" + guid;
        }
        // The part number is varied only if the ring still knows the target. One attachment with a
        // caption has two parts, so the result is p:0/ or p:1/ before the guid.
        if (target && target->local == e.target && target->attachments > 0) {
            const int parts = target->attachments + (target->caption ? 1 : 0);
            return "p:" + std::to_string((h >> 32) % static_cast<uint64_t>(parts)) + "/" + guid;
        }
        return "p:0/" + guid;
    }

    std::string ordinaryText(const Person* person, RecentText& slot, bool& dataDetected,
                             std::optional<std::string_view>& balloon, bool& audio) {
        // Shares in 10,000: 80 app balloons, 30 empty texts, 350 attachments alone, 100
        // attachments with a caption, 5 texts in invalid UTF-8, 150 special texts and 9285 typed
        // ones.
        const uint64_t r = random_.below(10000);
        if (r < 80) {  // app and handwriting balloons carry no text
            static constexpr std::string_view kBalloons[] = {
                "com.apple.Handwriting.HandwritingProvider",
                "com.apple.DigitalTouchBalloonProvider",
                "com.apple.messages.MSMessageExtensionBalloonPlugin:0000000000:com.gamerdelights."
                "gamepigeon.ext"};
            balloon = random_.pick(kBalloons);
            return {};
        }
        if (r < 110) {
            // Stored as an empty string, while a balloon, though it returns an empty text as well,
            // is stored as NULL because the caller checks balloon.
            return "";
        }
        if (r < 460) {
            // Mostly a single attachment, otherwise two to four. Only a single one can become an
            // audio message.
            slot.attachments = random_.chance(0.85) ? 1 : 2 + static_cast<int>(random_.below(3));
            audio = slot.attachments == 1 && random_.chance(0.08);
            std::string text;
            for (int i = 0; i < slot.attachments; ++i) {
                text += kPlaceholder;
            }
            return text;
        }
        if (r < 560) {
            slot.attachments = 1;
            slot.caption = true;
            return std::string(kPlaceholder) +
                   messageText(person ? person->style : myStyle_, random_);
        }
        if (r < 565) {
            return invalidUtf8Text(random_);
        }
        if (r < 715) {
            dataDetected = true;
            return specialMessageText(random_);
        }
        return messageText(person ? person->style : myStyle_, random_);
    }

    // Builds one message row and, at the same index of the batch, its join entry. The switch
    // settles text, hasText and attachments according to the kind of event, and the part after it
    // stores them. Each random draw is tied to its place, so even harmless looking reordering
    // gives another history.
    void writeEvent(const Event& e, Batch& batch) {
        RowValues& message = batch.nextMessage(kColumnCount - 1);
        const Chat& chat = plan_.chats[static_cast<size_t>(e.chat)];
        // In about 3 of 1000 cases one to nine row ids are left out before this row, as after
        // deletions.
        nextRowid_ += random_.chance(0.003) ? 1 + random_.between(1, 9) : 1;
        const int64_t rowid = nextRowid_;
        const bool fromMe = e.member == kMe;
        // Null for an unknown sender. The person below is null for the user as well, whose entry
        // has no person, and the text then takes the user's own style.
        const Member* member =
            e.member >= 0 ? &chat.members[static_cast<size_t>(e.member)] : nullptr;
        const Person* person = member && member->person >= 0
                                   ? &plan_.people[static_cast<size_t>(member->person)]
                                   : nullptr;
        const int64_t date = appleDate(e.unixNs);
        const int64_t seconds = e.unixNs / kNanos;

        // Bindings are cleared after every row; these columns hold 0, not NULL, on a Mac.
        static constexpr Column kZeroByDefault[] = {
            kError,           kDateRead,       kDateDelivered,
            kIsDelivered,     kIsEmpty,        kIsRead,
            kIsSent,          kHasDdResults,   kCacheHasAttachments,
            kWasDataDetected, kIsAudioMessage, kIsPlayed,
            kDatePlayed,      kItemType,       kOtherHandle,
            kGroupActionType, kAssociatedType, kAssociatedRangeLength,
            kDateEdited,      kCkSyncState,    kWasDowngraded,
            kDateRetracted,   kShareStatus,    kShareDirection};
        // Done before anything else is bound, as the code below overwrites these zeros where a
        // real value applies.
        for (Column column : kZeroByDefault) {
            message.bind(column, 0);
        }
        message.bind(kRowid, rowid).bind(kGuid, guidOf(e.chat, e.local));
        int64_t handleId = 0;
        if (member && !fromMe) {
            handleId = member->handleRow;
            // Tests for a second address first, so people without one cost no draw.
            if (member->alternateRow != 0 && random_.chance(kAlternateAddressShare)) {
                handleId = member->alternateRow;
            }
        } else if (fromMe && !chat.group) {
            // In a direct chat the user's own messages carry the partner's handle; in a group they
            // keep 0.
            handleId = chat.participants.front();
        } else if (!member && random_.chance(0.3)) {
            handleId = 900000 + random_.between(0, 999);  // a handle since deleted
        }
        message.bind(kHandleId, handleId);
        // From here on the local sms counts and not chat.sms: a downgraded message gets the SMS
        // service, account and number although its chat is an iMessage chat.
        bool sms = chat.sms;
        if (!sms && !chat.group && fromMe && random_.chance(0.005)) {
            sms = true;  // sent as text message when iMessage was unavailable
            message.bind(kWasDowngraded, 1);
        }
        message.bind(kService, sms ? "SMS"sv : "iMessage"sv);
        if (sms) {
            message.bind(kCountry, "us"sv);
        }
        message.bind(kAccount, sms ? "p:" + std::string(kMyPhone) : "e:" + std::string(kMyEmail));
        message.bind(kAccountGuid, sms ? kSmsAccountGuid : kIMessageAccountGuid);
        message.bind(kDestinationCallerId, sms ? kMyPhone : kMyEmail);
        message.bind(kDate, date);
        message.bind(kIsFromMe, int64_t{fromMe});
        message.bind(kIsDelivered, 1).bind(kIsSent, int64_t{fromMe});
        if (chat.group) {
            message.bind(kCacheRoomnames, chat.identifier);
        }
        // Messages of the last thirty days count as not yet synchronised.
        message.bind(kCkSyncState, int64_t{seconds > o_.lastDate - 30 * kDay ? 0 : 1});

        // Reading: most incoming messages are read within minutes; the newest
        // may still be unread.
        const bool recentlyArrived = seconds > o_.lastDate - 2 * kDay;
        if (!fromMe) {
            // Anything older than the last two days is read; within them it is an even chance, and
            // an unread message keeps a read date of 0.
            const bool read = !recentlyArrived || random_.chance(0.5);
            message.bind(kIsRead, int64_t{read});
            message.bind(kDateRead, read ? later(e.unixNs, random_.between(2, 7200) * kNanos) : 0);
            message.bind(kDateDelivered, 0);
        } else {
            message.bind(kIsRead, 0);
            const bool receipts = !chat.group && !sms && person && person->readReceipts;
            message.bind(kDateRead,
                         receipts ? later(e.unixNs, random_.between(5, 3600) * kNanos) : 0);
            // Between 0.2 and 5 seconds after sending, as the drawn milliseconds are turned into
            // nanoseconds. SMS has no delivery date.
            message.bind(kDateDelivered,
                         sms ? 0 : later(e.unixNs, random_.between(200, 5000) * 1'000'000));
            // A few messages fail: this takes back the delivered flag set above.
            if (random_.chance(0.003)) {
                message.bind(kError, 4);
                message.bind(kIsDelivered, 0);
            }
        }

        std::string text;
        bool hasText = true;
        int attachments = 0;
        switch (e.kind) {
            case EventKind::System: {
                hasText = false;
                if (o_.realShapes) {
                    writeSystemRow(message, e, chat);
                    // Overrides the read flag set above, which is 0 when the user caused the row.
                    message.bind(kIsRead, 1);
                    break;
                }
                if (random_.chance(0.5)) {
                    message.bind(kItemType, 2);
                    // The argument of value_or is evaluated even when the chat has a name, so
                    // groupDisplayName draws in both cases.
                    message.bind(kGroupTitle, chat.displayName.value_or(groupDisplayName(random_)));
                } else {
                    message.bind(kItemType, 1);
                    message.bind(kGroupActionType, int64_t{random_.chance(0.7) ? 0 : 1});
                    const auto other = chat.participants[random_.below(chat.participants.size())];
                    message.bind(kOtherHandle, other);
                }
                message.bind(kIsRead, 1);
                break;
            }
            case EventKind::Associated:
            case EventKind::TapbackAsText: {
                RecentText& target = recent(e.chat, e.target);
                // False when a later message has taken over the slot; the tapback then quotes an
                // empty text.
                const bool known = target.local == e.target;
                std::string_view emoji;
                if (e.associatedType == 2006 || e.associatedType == 3006) {
                    emoji = randomTapbackEmoji(random_);
                }
                text = tapbackText(e.associatedType, known ? target.text : "", emoji);
                // Leaves before the associated columns are set, so the row differs from a typed
                // message in its wording only.
                if (e.kind == EventKind::TapbackAsText) {
                    break;  // an SMS peer sees a plain message
                }
                // A removal names its target exactly as the tapback it undoes.
                std::string& lastTapback = lastTapbackGuid_[static_cast<size_t>(e.chat)];
                if (e.associatedType >= 3000) {
                    message.bind(kAssociatedGuid, lastTapback);
                } else {
                    const std::string guid = associatedGuid(e, known ? &target : nullptr);
                    if (e.associatedType >= 2000 && e.associatedType <= 2006) {
                        lastTapback = guid;
                    }
                    message.bind(kAssociatedGuid, guid);
                }
                message.bind(kAssociatedType, e.associatedType);
                message.bind(kAssociatedRangeLength,
                             static_cast<int64_t>(known ? target.text.size() : 0));
                if (!emoji.empty()) {
                    message.bind(kAssociatedEmoji, emoji);
                }
                // Stickers are an attachment without text. They skip the text storage below and
                // are marked as empty there.
                if (e.associatedType == 1000 || e.associatedType == 2007) {
                    hasText = false;
                    attachments = 1;
                }
                break;
            }
            case EventKind::Ordinary: {
                RecentText& slot = recent(e.chat, e.local);
                // Claims the slot for this message even if it ends up without text, so a later
                // tapback finds the right entry and not the one from 128 rows earlier.
                slot = RecentText{e.local, {}, 0, false};
                if (e.shape == Shape::Unsent) {
                    hasText = false;
                    writeUnsent(message, e);
                    break;
                }
                bool dataDetected = false;
                bool audio = false;
                std::optional<std::string_view> balloon;
                text = ordinaryText(person, slot, dataDetected, balloon, audio);
                if (balloon) {
                    hasText = false;
                    message.bind(kBalloonBundleId, *balloon);
                } else {
                    // Remembered for tapbacks, which quote it.
                    slot.text = text;
                }
                attachments = slot.attachments;
                message.bind(kHasDdResults, int64_t{dataDetected});
                if (audio) {
                    message.bind(kIsAudioMessage, 1);
                    if (!fromMe) {
                        message.bind(kIsPlayed, 1);
                        message.bind(kDatePlayed,
                                     later(e.unixNs, random_.between(10, 600) * kNanos));
                    }
                }
                if (e.local > 0 && random_.chance(0.3)) {
                    // Names the row just before this one in the chat, whatever kind it is.
                    message.bind(kReplyToGuid, guidOf(e.chat, e.local - 1));
                }
                if (!sms && e.local > 0 && seconds >= kInlineRepliesSince &&
                    random_.chance(0.015)) {
                    // Goes back 1 to 20 rows but not past the first: at local 5 a draw of 12 would
                    // give -8 and becomes 0.
                    const int32_t origin =
                        std::max(0, e.local - 1 - static_cast<int32_t>(random_.below(20)));
                    message.bind(kThreadOriginatorGuid, guidOf(e.chat, origin));
                    message.bind(kThreadOriginatorPart,
                                 "0:0:" + std::to_string(random_.between(1, 40)));
                }
                // In plain histories an edit leaves just its date. With the real shapes
                // writeEdited does the whole job, and the test in front saves the draw.
                if (!o_.realShapes && fromMe && !sms && seconds >= kEditingSince &&
                    random_.chance(0.004)) {
                    message.bind(kDateEdited, later(e.unixNs, random_.between(20, 900) * kNanos));
                }
                if (random_.chance(0.002)) {
                    static constexpr std::string_view kEffects[] = {
                        "com.apple.MobileSMS.expressivesend.impact",
                        "com.apple.MobileSMS.expressivesend.invisibleink",
                        "com.apple.messages.effect.CKConfettiEffect",
                        "com.apple.messages.effect.CKHappyBirthdayEffect"};
                    message.bind(kExpressiveSendStyleId, random_.pick(kEffects));
                }
                break;
            }
        }

        std::string firstTransferGuid;
        if (attachments > 0) {
            // Has to run before the text is stored, since an attributedBody refers to the first
            // attachment by the guid returned here.
            firstTransferGuid = writeAttachments(rowid, e, attachments, fromMe, batch);
            message.bind(kCacheHasAttachments, 1);
        }
        if (hasText) {
            // The text counts as a part of its own if it is longer than the placeholders: one
            // attachment with a caption exceeds 3 bytes and makes two parts, while two bare
            // attachments are exactly 6 bytes and make two.
            const bool textPart =
                text.size() > kPlaceholder.size() * static_cast<size_t>(attachments);
            message.bind(kPartCount, int64_t{attachments + (textPart ? 1 : 0)});
            message.bind(kWasDataDetected, 1);
            // An event planned as edited stays an ordinary message if it turned out to have
            // attachments or no text.
            if (e.shape == Shape::Edited && attachments == 0 && !text.empty()) {
                writeEdited(message, e, person, std::move(text));
            } else {
                storeText(message, e, std::move(text), firstTransferGuid);
            }
        } else if (e.kind == EventKind::Associated) {
            message.bind(kIsEmpty, 1);
        }
        const int64_t deletedAt = e.shape == Shape::Deleted ? deleteDate(e.unixNs) : 0;
        // Exactly one entry per event, also for system rows, because writeMessages pairs joins[i]
        // with messages[i]. The fourth value decides which table it goes to.
        batch.joins.push_back({chat.rowid, rowid, date, deletedAt});
    }

    // A system row: no text, its item_type and the columns that say what
    // happened.
    void writeSystemRow(RowValues& message, const Event& e, const Chat& chat) {
        // Any participant's handle, which can be the second address of a person who uses two.
        const auto someone = [&] {
            return chat.participants[random_.below(chat.participants.size())];
        };
        switch (e.shape) {
            case Shape::MembersChanged:
                message.bind(kItemType, 1);
                message.bind(kGroupActionType, int64_t{random_.chance(0.7) ? 0 : 1});
                message.bind(kOtherHandle, someone());
                break;
            case Shape::Renamed:
                message.bind(kItemType, 2);
                message.bind(kGroupTitle, groupDisplayName(random_));
                break;
            case Shape::GroupChanged: {
                // Left, photo changed, photo removed.
                const uint64_t which = random_.below(20);
                message.bind(kItemType, 3);
                // Out of 20 draws, 10 mean someone left, 7 a new photo and 3 a removed one.
                message.bind(kGroupActionType, int64_t{which < 10 ? 0 : which < 17 ? 1 : 2});
                break;
            }
            case Shape::Location:
                message.bind(kItemType, 4);
                message.bind(kShareStatus, int64_t{random_.chance(0.5)});
                message.bind(kShareDirection, int64_t{random_.chance(0.5)});
                message.bind(kOtherHandle, someone());
                break;
            case Shape::KeptAudio:
                message.bind(kItemType, 5);
                break;
            // Takes the one system shape left, FaceTime.
            default:
                message.bind(kItemType, 6);
                break;
        }
    }

    // Unsent within two minutes: the text, the attributedBody and any
    // attachment are gone; both dates and the summary say so.
    void writeUnsent(RowValues& message, const Event& e) {
        // Drawn once and used for both columns, so the two dates agree.
        const int64_t at = later(e.unixNs, random_.between(5, 110) * kNanos);
        message.bind(kDateEdited, at).bind(kDateRetracted, at);
        message.bindBlob(kMessageSummaryInfo,
                         unsentSummaryInfo(10 + static_cast<size_t>(random_.below(40))));
    }

    // Edited within fifteen minutes: text NULL, the current text in
    // attributedBody, every version in the summary.
    void writeEdited(RowValues& message, const Event& e, const Person* person, std::string text) {
        // A text of its own, unrelated to the current one. The caller has already put the current
        // text in the ring, so tapbacks quote the edited version.
        const std::string original = messageText(person ? person->style : myStyle_, random_);
        const int64_t editedNs = e.unixNs + random_.between(20, 900) * kNanos;
        const std::string current = encodeAttributedBody(text);
        // The same bytes serve as the body and as the last version in the summary, so the two
        // cannot disagree. The text column is left unbound and becomes NULL.
        message.bindBlob(kAttributedBody, current);
        message.bind(kDateEdited, appleDate(editedNs));
        message.bindBlob(kMessageSummaryInfo,
                         editedSummaryInfo({{appleDate(e.unixNs), encodeAttributedBody(original)},
                                            {appleDate(editedNs), current}},
                                           text.size()));
    }

    // Recently Deleted holds the last thirty days' deletions, of messages of
    // any age.
    int64_t deleteDate(int64_t unixNs) {
        // The date lies after both the sending and the start of the thirty days: a message from
        // years ago is deleted within the window, one from yesterday between yesterday and
        // lastDate.
        const int64_t windowStart = (o_.lastDate - kRecentlyDeletedDays * kDay) * kNanos;
        const int64_t from = std::max(unixNs, windowStart);
        // The newest message may lie a fraction of a second past lastDate; without this the range
        // handed to between would be upside down.
        const int64_t to = std::max(from, o_.lastDate * kNanos);
        // Drawn in whole seconds but returned in nanoseconds since 2001, whatever unit the
        // message's own date has.
        return (random_.between(from / kNanos, to / kNanos) - kAppleEpochOffset) * kNanos;
    }

    void storeText(RowValues& message, const Event& e, std::string text,
                   const std::string& transferGuid) {
        // Typed messages and tapbacks sent as SMS may have their text moved to attributedBody
        // alone; tapbacks with an associated guid keep the text column.
        const bool eligible =
            (e.kind == EventKind::Ordinary || e.kind == EventKind::TapbackAsText) && !text.empty();
        // With a share of 0 the draw is skipped.
        if (eligible && o_.attributedBodyOnlyShare > 0 &&
            random_.chance(o_.attributedBodyOnlyShare)) {
            message.bindBlob(kAttributedBody, encodeBody(text, transferGuid));
            // The text column is normally left NULL here, but about one row in fifty has an empty
            // string, so a reader has to treat both as missing.
            if (random_.chance(0.02)) {
                message.bind(kText, ""sv);
            }
            return;
        }
        if (o_.attributedBodyAlongsideText && !text.empty()) {
            message.bindBlob(kAttributedBody, encodeBody(text, transferGuid));
        }
        message.bind(kText, text);
    }

    static std::string encodeBody(const std::string& text, const std::string& transferGuid) {
        return transferGuid.empty() ? encodeAttributedBody(text)
                                    : encodeAttributedBodyWithAttachment(text, transferGuid);
    }

    std::string writeAttachments(int64_t messageRow, const Event& e, int count, bool fromMe,
                                 Batch& batch) {
        std::string first;
        for (int i = 0; i < count; ++i) {
            // A type of 0 marks an ordinary message; anything else that gets here is a sticker and
            // takes the image entry.
            const AttachmentKind& kind =
                e.associatedType == 0 ? random_.pick(kAttachmentKinds) : kAttachmentKinds[0];
            // A message has at most four attachments, so row times 8 plus i gives every attachment
            // a key of its own.
            const std::string uuid =
                stableUuid(o_.seed, kAttachmentDomain, static_cast<uint64_t>(messageRow) * 8 + i);
            // Two forms of guid occur, with and without the at_ prefix and position; the path uses
            // the bare identifier in either case.
            const std::string guid =
                random_.chance(0.6) ? "at_" + std::to_string(i) + "_" + uuid : uuid;
            const std::string name = std::string(kind.prefix) +
                                     std::to_string(random_.between(1000, 9999)) + "." +
                                     std::string(kind.extension);
            // The path is text for the row only. Its first folder is the identifier's first two
            // characters and its second counts up from 10 within the message.
            const std::string path = "~/Library/Messages/Attachments/" +
                                     asciiLower(uuid.substr(0, 2)) + "/" + std::to_string(10 + i) +
                                     "/" + uuid + "/" + name;
            ++nextAttachmentRow_;
            RowValues& attachment = batch.nextAttachment(9);
            attachment.bind(1, nextAttachmentRow_).bind(2, guid);
            attachment.bind(3, e.unixNs / kNanos - kAppleEpochOffset);  // whole seconds here
            attachment.bind(4, path).bind(5, kind.uti).bind(6, kind.mime);
            attachment.bind(7, int64_t{fromMe}).bind(8, name);
            attachment.bind(9, random_.between(kind.minBytes, kind.maxBytes));
            batch.attachmentJoins.push_back({messageRow, nextAttachmentRow_});
            if (i == 0) {
                // The guid that storeText builds into the attributedBody, with its prefix if it
                // has one.
                first = guid;
            }
        }
        return first;
    }

    const HistoryOptions& o_;
    const Plan& plan_;
    WriteConnection& db_;
    Random random_;
    std::vector<RecentText> recent_;
    std::vector<std::string> lastTapbackGuid_;  // per chat
    WritingStyle myStyle_{.typicalWords = 9,
                          .shortReplyRate = 0.12,
                          .laughRate = 0.1,
                          .questionRate = 0.22,
                          .exclaimRate = 0.18,
                          .emojiRate = 0.2,
                          .positivity = 0.75,
                          .multiLineRate = 0.04,
                          .shoutRate = 0.004,
                          .vocabulary = 160,
                          .sentenceCase = false};
    // Both counters continue through the second call of writeMessages, the one for the -wal tail.
    int64_t nextRowid_ = 0;
    int64_t nextAttachmentRow_ = 0;
};

// Runs before any file is touched, so refused options leave an existing database alone.
void validate(const HistoryOptions& o) {
    auto share = [](double v, const char* name) {
        // Put as a negation so that NaN, for which every comparison is false, is refused as well.
        if (!(v >= 0 && v <= 1)) {
            throw std::invalid_argument(std::string(name) + " must be between 0 and 1");
        }
    };
    if (o.messageCount < 0) {
        throw std::invalid_argument("messageCount must not be negative");
    }
    if (o.chatCount < 0 || o.chatCount > 1'000'000) {
        throw std::invalid_argument("chatCount must be between 0 and 1000000");
    }
    share(o.groupChatShare, "groupChatShare");
    share(o.reactionShare, "reactionShare");
    share(o.attributedBodyOnlyShare, "attributedBodyOnlyShare");
    if (o.firstDate >= o.lastDate || o.firstDate < kAppleEpochOffset) {
        throw std::invalid_argument("firstDate must lie after 2001 and before lastDate");
    }
    // Times are kept as Unix nanoseconds in 64 bits: 4,000,000,000 seconds become 4 × 10^18, below
    // the limit of about 9.2 × 10^18.
    if (o.lastDate > 4'000'000'000) {
        throw std::invalid_argument("lastDate is too far in the future");
    }
    // Keeps every date stored in seconds below 1,000,000,000.
    if (o.secondsDatesBefore - kAppleEpochOffset > 1'000'000'000) {
        throw std::invalid_argument("secondsDatesBefore must lie before 2032-09-09");
    }
    // The tail is subtracted from the number of events in generateHistory, so it must not be
    // larger.
    if (o.walTailMessages < 0 || o.walTailMessages > o.messageCount ||
        (o.walTailMessages > 0 && !o.wal)) {
        throw std::invalid_argument("walTailMessages needs wal and at most messageCount");
    }
}

// Most people are in the address book, each under one card with every
// address they have. Names come from a generator of their own, so the
// history's rows are the same with or without cards.
std::string capitalized(std::string_view name) {
    // Changes a leading ASCII letter only; an empty name or one starting with another byte comes
    // back as it was.
    std::string out(name);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') {
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    }
    return out;
}

std::vector<ContactCard> contactCards(const Plan& plan, uint64_t seed) {
    std::vector<ContactCard> cards;
    std::set<std::string> taken;
    for (size_t i = 6; i < plan.people.size(); ++i) {  // the first six are short codes and such
        // Every person has a generator of their own, seeded by index, so the draws for one card do
        // not influence those for the next.
        Random names(mix64(seed ^ 0xC0DE'CA4D'0000'0000ULL ^ mix64(i)));
        // About 15 percent of the people have no card, and their handles stay without a name.
        if (names.chance(0.15)) {
            continue;
        }
        const Person& person = plan.people[i];
        ContactCard card;
        // Names are keys of members: two people never share one.
        do {
            card.firstName = capitalized(randomFirstName(names));
            card.lastName = capitalized(randomLastName(names));
            // A name in use first gets a second surname after a hyphen. If that is taken too, the
            // loop starts again with new names.
            if (taken.contains(card.firstName + " " + card.lastName)) {
                card.lastName += "-" + capitalized(randomLastName(names));
            }
        } while (!taken.insert(card.firstName + " " + card.lastName).second);
        // Goes through one or two addresses; the null pointer stands for a missing second one.
        for (const Address* address :
             {&person.primary, person.secondary ? &*person.secondary : nullptr}) {
            if (address) {
                (address->phone ? card.phones : card.emails).push_back(address->id);
            }
        }
        cards.push_back(std::move(card));
    }
    return cards;
}

}  // namespace

void writeVCardFile(const std::filesystem::path& out, const std::vector<ContactCard>& cards) {
    // Binary mode keeps the CRLF line ends as written on every platform. An existing file is
    // replaced.
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    for (const ContactCard& card : cards) {
        file << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" << card.lastName << ";" << card.firstName
             << ";;;\r\nFN:" << card.firstName << " " << card.lastName << "\r\n";
        for (const std::string& phone : card.phones) {
            file << "TEL;type=CELL;type=VOICE:" << phone << "\r\n";
        }
        for (const std::string& email : card.emails) {
            file << "EMAIL;type=INTERNET:" << email << "\r\n";
        }
        file << "END:VCARD\r\n";
    }
    // Closing writes out what is still buffered, so a full disk shows up in the check that
    // follows.
    file.close();
    if (!file) {
        throw std::runtime_error("cannot write " + out.string());
    }
}

// Returns the address book to go with the database it writes. If it throws after the old file was
// removed, neither the old nor a partial new one is left.
std::vector<ContactCard> generateHistory(const std::filesystem::path& out,
                                         const HistoryOptions& options) {
    validate(options);
    if (std::filesystem::exists(out)) {
        if (!options.overwrite) {
            throw std::filesystem::filesystem_error("refusing to overwrite an existing file", out,
                                                    std::make_error_code(std::errc::file_exists));
        }
        FileRemover::removeWithCompanions(out);
    }
    if (out.has_parent_path()) {
        std::filesystem::create_directories(out.parent_path());
    }

    // Planner's sequence; Writer seeds another from the same number.
    Random structure(mix64(options.seed));
    const Plan plan = Planner(options, structure).make();

    // Declared outside the block of the connection, so that on an exception the database is closed
    // first and its files are removed afterwards.
    FileRemover remover(out);
    {
        WriteConnection db(out);
        // Without a journal or syncing the inserts are fast but cannot be rolled back, which is
        // acceptable as a failed file is deleted. The negative cache size is in KiB and amounts to
        // 256 MiB.
        db.exec(
            "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA temp_store=MEMORY;"
            " PRAGMA cache_size=-262144; PRAGMA threads=2;");
        createChatDbSchema(db.get(), SchemaStrictness::AsOnMac);
        if (options.realShapes) {
            db.exec(kRecentlyDeletedSchemaSql);
        }

        // Indexes are built once after the bulk insert: several times faster
        // than keeping them up to date row by row.
        std::vector<std::pair<std::string, std::string>> indexes;
        {
            // The inner block ends this statement before the indexes are dropped, as SQLite
            // refuses to drop one while a read is still open. Automatic indexes have no SQL text;
            // the filter passes over them because they cannot be dropped.
            auto list = db.prepare(
                "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"
                " ORDER BY rowid");
            while (list.step()) {
                indexes.emplace_back(*list.columnText(0), *list.columnText(1));
            }
        }
        for (const auto& [name, sql] : indexes) {
            db.exec("DROP INDEX \"" + name + "\"");
        }

        Writer writer(options, plan, db);
        const size_t total = plan.events.size();
        // Every planned event is one message row, so total equals messageCount, and validate has
        // made sure the tail fits into it.
        const size_t bulk = total - static_cast<size_t>(options.walTailMessages);
        // One transaction around the whole bulk, as a commit for each row would be far slower.
        db.exec("BEGIN");
        writer.writeFixedTables();
        writer.writeMessages(0, bulk);
        db.exec("COMMIT");
        for (const auto& [name, sql] : indexes) {
            db.exec(sql);
        }
        // The quick settings end here; the remaining steps are synced to disk.
        db.exec("PRAGMA synchronous=FULL");
        if (options.wal) {
            // The journal mode cannot be switched to WAL inside a transaction, so this has to
            // follow the COMMIT. The mode is recorded in the file and lasts beyond this
            // connection.
            db.exec("PRAGMA journal_mode=WAL");
            if (bulk < total) {
                // Otherwise a commit that grows the log past SQLite's threshold would copy the
                // tail into the main file.
                db.exec("PRAGMA wal_autocheckpoint=0");
                db.exec("BEGIN");
                // The same Writer goes on, so row ids, remembered texts and the random sequence
                // continue where the bulk ended.
                writer.writeMessages(bulk, total);
                db.exec("COMMIT");
                // Keep the tail in the -wal file, as a running Messages does.
                int ignored = 0;
                // Closing the last connection normally folds the -wal file into the database and
                // deletes it, so this must be set before db goes out of scope.
                sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &ignored);
            }
        } else {
            db.exec("PRAGMA journal_mode=DELETE");
        }
    }
    // Reached after the connection is closed; from here on the file stays.
    remover.disarm();
    return contactCards(plan, options.seed);
}

}  // namespace vibeloom::history

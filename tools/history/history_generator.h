#pragma once
// Writes synthetic but realistic macOS Messages histories (`chat.db`) of any
// size, the same bytes of row content for the same options.
//
// What a generated file holds: a few hundred handles and more for large
// histories (phone numbers in several national forms, e-mail addresses, short
// codes and other odd ids, the same number under iMessage and SMS); direct
// chats and group chats of 2 to 14 other members, some sharing one
// chat_identifier, a few without messages, group names that are blank,
// digits-only, emoji-only or non-Latin; Zipf-like activity over chats and
// over the members of each chat; tapbacks (mostly laughs and loves), their
// removals and other associated rows (stickers, emoji tapbacks) pointing at
// their targets with "p:N/" and "bp:" prefixes, a few dangling or malformed;
// NULL, empty, attachment-only (U+FFFC), emoji, multi-line and a few
// invalid UTF-8 texts; dates in nanoseconds since 2001 over several years,
// the oldest in whole seconds.
//
// With realShapes, also the rows a current Mac keeps that nobody typed as a
// message: system rows of every item_type, unsent and edited messages,
// tapback removals of every kind, Recently Deleted messages; and people who
// write to one group from a phone number and an e-mail address.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vibeloom::history {

struct HistoryOptions {
    uint64_t seed = 1;
    // Rows of the `message` table, tapbacks and system rows included.
    int64_t messageCount = 10000;
    // 0 picks about one chat per 500 messages, at least 8 and at most 2000.
    int chatCount = 0;
    // Share of chats that are group chats (the rest are direct chats).
    double groupChatShare = 0.35;
    // Approximate share of message rows that are tapbacks and other
    // associated rows.
    double reactionShare = 0.15;
    // Share of ordinary messages whose text is kept only in `attributedBody`
    // (text NULL; one in fifty of them has text '' instead, as some macOS
    // versions write). Messages that have no text at all are not affected.
    double attributedBodyOnlyShare = 0;
    // Also store `attributedBody` beside the text of the other messages, as
    // current macOS does.
    bool attributedBodyAlongsideText = false;
    // History span, Unix seconds (default 2016-01-01 to 2025-07-01).
    int64_t firstDate = 1451606400;
    int64_t lastDate = 1751328000;
    // Messages before this instant store `date` in whole seconds, as old
    // histories carried over from before macOS 10.13 do (default 2016-09-13).
    int64_t secondsDatesBefore = 1473724800;
    // Leave the file in WAL journal mode (else DELETE).
    bool wal = false;
    // With wal: the newest this-many messages stay in the -wal file (with
    // its -shm), not checkpointed, as on a Mac where Messages is running.
    int64_t walTailMessages = 0;
    // Replace an existing file (and its -wal, -shm, -journal companions).
    bool overwrite = false;
    // The row shapes of a current Mac (see above). Off, the history is the
    // plain one earlier versions wrote, row for row.
    bool realShapes = false;
};

// One person of the history as an address book knows them: every address
// they write from, however many.
struct ContactCard {
    std::string firstName;
    std::string lastName;
    std::vector<std::string> phones;  // E.164, as the handles hold them
    std::vector<std::string> emails;
};

// Writes the history to out and returns the address-book cards of its people
// (most of them; some stay unknown, as in any address book). Throws
// std::invalid_argument for options out of range,
// std::filesystem::filesystem_error when out exists and overwrite is not set,
// std::runtime_error for SQLite failures; on failure no partial file is left
// behind.
std::vector<ContactCard> generateHistory(const std::filesystem::path& out,
                                         const HistoryOptions& options);

// The cards as a vCard 3.0 file, one card per person listing every address.
// Throws std::runtime_error when the file cannot be written.
void writeVCardFile(const std::filesystem::path& out, const std::vector<ContactCard>& cards);

}  // namespace vibeloom::history

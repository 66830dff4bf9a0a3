// A history whose newest messages are only in its -wal log, read from a
// chat.db and from plain and encrypted backups made of it: damage that would
// drop a committed change is an error naming the log, while what a crash or
// SQLite itself leaves behind reads as SQLite reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "backup/backup.h"
#include "backup_writer.h"
#include "errors/domain_error.h"
#include "store/chat_repository.h"
#include "store/messages_store.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"

namespace vibeloom {
namespace {

namespace fs = std::filesystem;
using testing::ChatDbFixture;
using testing::TempDir;

// A write-ahead log is this header followed by equal frames, each a 24-byte frame header and one
// database page. The 4096 below assumes the fixture's page size; the test holds it to that by
// asserting that the log without its header divides evenly into frames.
constexpr size_t kHeaderBytes = 32;
constexpr size_t kFrameBytes = 24 + 4096;
constexpr int kLoggedMessages = 5;
constexpr const char* kPassword = "correct horse";

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The database, its log and its wal-index as a copy taken at one moment holds them.
struct Copy {
    std::string db, wal, shm;
};

Copy copyOf(const fs::path& db) {
    return {contents(db), contents(db.string() + "-wal"), contents(db.string() + "-shm")};
}

// Needs a log at least as long as its header, since the unsigned subtraction would wrap below
// that. A partial frame at the end is not counted.
size_t frameCount(const std::string& wal) {
    return (wal.size() - kHeaderBytes) / kFrameBytes;
}

size_t frameAt(size_t frame) {
    return kHeaderBytes + frame * kFrameBytes;
}

// The header's own checksum, for a damaged header that still checks out.
void resealHeader(std::string& wal) {
    // The sum runs over the first 24 bytes as three pairs of 32-bit words, each half feeding the
    // other, and goes into bytes 24 to 31. A change to the header therefore has to be made before
    // this is called.
    uint32_t s0 = 0, s1 = 0;
    for (size_t at = 0; at < 24; at += 8) {
        uint32_t x0, x1;
        // Words are taken in the machine's own byte order, which is the order SQLite uses for a
        // log it creates on the same machine.
        std::memcpy(&x0, wal.data() + at, 4);
        std::memcpy(&x1, wal.data() + at + 4, 4);
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
    for (int i = 0; i < 4; ++i) {
        wal[24 + i] = static_cast<char>(s0 >> (24 - 8 * i));
        wal[28 + i] = static_cast<char>(s1 >> (24 - 8 * i));
    }
}

// One checkpointed chat, then kLoggedMessages messages of a second chat, each
// row its own transaction, only in the log. Also taken: a copy while a large
// change has spilled uncommitted frames into the log, and one after SQLite
// started the log over, leaving the earlier round's frames behind.
class LoggedHistory {
  public:
    LoggedHistory() : db_(dir_.path()) {
        db_.exec("PRAGMA journal_mode=WAL");
        // With automatic checkpoints off, commits stay in the log until a checkpoint is asked for.
        // The TRUNCATE one below moves the first chat into the main file and empties the log, so
        // the intact copy's log holds the second chat's changes alone.
        db_.exec("PRAGMA wal_autocheckpoint=0");
        handle_ = db_.addHandle("+15550100");
        db_.addMessages(db_.addChat("checkpointed", "Old Friends"), handle_, false, 2);
        db_.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        recent_ = db_.addChat("recent", "New Friends");
        db_.addMessages(recent_, handle_, false, kLoggedMessages);
        intact_ = copyOf(db_.path());

        // Two cached pages cannot hold 200 texts of 2000 bytes, so SQLite writes changed pages to
        // the log before the transaction ends. The copy has to be taken before the rollback, while
        // those frames have no commit after them.
        db_.exec("PRAGMA cache_size = 2");
        db_.exec("BEGIN");
        db_.addMessages(0, handle_, false, 200, std::string(2000, 'u'));
        uncommitted_ = copyOf(db_.path());
        db_.exec("ROLLBACK");

        // Once the frames are in the main file, the next write can reuse the log from its start,
        // and a PASSIVE checkpoint does not shorten the file. The restarted copy therefore holds 5
        // + 1 = 6 messages: five in the main file and one in the new round.
        db_.exec("PRAGMA wal_checkpoint(PASSIVE)");
        db_.addMessages(recent_, handle_, false, 1);
        restarted_ = copyOf(db_.path());
    }

    const Copy& intact() const { return intact_; }
    const Copy& uncommitted() const { return uncommitted_; }
    const Copy& restarted() const { return restarted_; }

  private:
    TempDir dir_;
    ChatDbFixture db_;
    int64_t handle_ = 0;
    int64_t recent_ = 0;
    Copy intact_, uncommitted_, restarted_;
};

struct Outcome {
    std::string error;
    int recentMessages = -1;  // the logged chat's count, when read
};

// A DomainError becomes its message, with the count left at -1; other exceptions pass through to
// the caller.
Outcome readChats(const store::MessagesSource& source) {
    Outcome outcome;
    try {
        for (const ChatThread& chat :
             ChatRepository::loadChats(200, testing::sharedNames(), source)) {
            if (chat.chatIdentifier == "recent")
                outcome.recentMessages = chat.messageCount;
        }
        // Reading succeeded without finding the chat: 0 keeps that apart from the -1 of a failed
        // read.
        if (outcome.recentMessages < 0)
            outcome.recentMessages = 0;
    } catch (const DomainError& e) {
        outcome.error = e.message();
    }
    return outcome;
}

Outcome readBackup(const fs::path& chatDb, const fs::path& folder,
                   std::optional<std::string> password) {
    history::BackupOptions options;
    options.password = password;
    options.passwordRounds = 3;
    options.keyRounds = 2;
    options.addressBook = false;
    // Outside the try, so a failure to write the backup fails the test and cannot pass for damage
    // found on reading.
    history::writeBackup(folder, chatDb, options);
    try {
        const backup::LockedBackup locked = backup::LockedBackup::read(folder);
        std::optional<backup::SecretBytes> key;
        if (password) {
            std::string text = *password;
            key = locked.deriveKey(backup::SecretBytes::takeString(text));
        }
        return readChats(store::MessagesSource::iPhoneBackup(
            backup::Backup::open(locked, key ? &*key : nullptr)));
    } catch (const backup::BackupError& e) {
        return {e.what(), -1};
    }
}

TEST(DamagedLog, DamageThatDropsACommitIsAnErrorForEverySource) {
    const LoggedHistory history;
    const size_t frames = frameCount(history.intact().wal);
    // With four frames the damaged positions are frame 0, frame 4 / 2 = 2 and frame 3, so the
    // first, middle and last cases hit different frames.
    ASSERT_GE(frames, 4u);
    ASSERT_EQ((history.intact().wal.size() - kHeaderBytes) % kFrameBytes, 0u);
    // Started over from the first frame, so the earlier round's frames remain after it.
    ASSERT_LE(history.restarted().wal.size(), history.uncommitted().wal.size());

    // XOR with 1 changes the byte whatever its value, so this damage cannot turn out to be no
    // change at all.
    const auto flip = [](size_t at) {
        return [at](std::string& wal) { wal[at] = static_cast<char>(wal[at] ^ 0x01); };
    };
    const size_t middle = frameAt(frames / 2);
    const size_t last = frameAt(frames - 1);
    // Inside a frame the page number is at 0, the salts at 8, the checksums at 16 and the page at
    // 24. So middle + 3 is the low byte of the big-endian page number, and last + 24 + 4095 the
    // final byte of the log. Cutting off 1000 bytes leaves the fifth commit incomplete, as a crash
    // during the write would, hence 5 - 1 = 4 messages.
    const struct {
        const char* name;
        const Copy* copy;
        std::function<void(std::string&)> damage;
        int recentMessages;  // -1: an error
    } cases[] = {
        {"intact", &history.intact(), nullptr, kLoggedMessages},
        {"garbage", &history.intact(), [](std::string& wal) { wal.assign(wal.size(), 'G'); }, -1},
        {"a byte of the header's checksum", &history.intact(), flip(31), -1},
        {"a salt of the header, resealed", &history.intact(),
         [](std::string& wal) {
             // Frames repeat the header's salts, so after this change none of them match although
             // the header's checksum is right again. Taking the log as empty would silently lose
             // the logged messages.
             wal[16] = static_cast<char>(wal[16] ^ 0x01);
             resealHeader(wal);
         },
         -1},
        {"a byte of the first frame's page", &history.intact(), flip(frameAt(0) + 24 + 100), -1},
        {"a byte of a middle frame's page", &history.intact(), flip(middle + 24 + 2000), -1},
        {"a byte of the last commit frame's page", &history.intact(), flip(last + 24 + 4095), -1},
        {"a middle frame's page number", &history.intact(), flip(middle + 3), -1},
        {"a middle frame's salt", &history.intact(), flip(middle + 8), -1},
        {"a middle frame's checksum", &history.intact(), flip(middle + 20), -1},
        {"a middle frame cut out", &history.intact(),
         [middle](std::string& wal) { wal.erase(middle, kFrameBytes); }, -1},
        {"the last frame written in part", &history.intact(),
         [](std::string& wal) { wal.resize(wal.size() - 1000); }, kLoggedMessages - 1},
        {"uncommitted frames after the last commit", &history.uncommitted(), nullptr,
         kLoggedMessages},
        {"the earlier round's frames after a restart", &history.restarted(), nullptr,
         kLoggedMessages + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path db = dir.path() / "chat.db";
        std::string wal = c.copy->wal;
        if (c.damage)
            c.damage(wal);
        write(db, c.copy->db);
        write(db.string() + "-wal", wal);
        write(db.string() + "-shm", c.copy->shm);

        const struct {
            const char* name;
            Outcome outcome;
            std::vector<std::string> errorParts;
        } sources[] = {
            {"chat.db",
             readChats(store::MessagesSource::chatDb(db)),
             {db.string() + "-wal is damaged: it is not a valid log of chat.db"}},
            {"plain backup",
             readBackup(db, dir.path() / "plain", std::nullopt),
             {"the backup is damaged: Library/SMS/sms.db-wal (", "is not a valid log of sms.db"}},
            {"encrypted backup",
             readBackup(db, dir.path() / "encrypted", kPassword),
             {"the backup is damaged: Library/SMS/sms.db-wal (", "is not a valid log of sms.db"}},
        };
        for (const auto& source : sources) {
            SCOPED_TRACE(source.name);
            if (c.recentMessages < 0) {
                // Fragments are compared because the backup's message has further text after the
                // opening parenthesis.
                for (const std::string& part : source.errorParts)
                    EXPECT_NE(source.outcome.error.find(part), std::string::npos)
                        << source.outcome.error;
            } else {
                EXPECT_EQ(source.outcome.error, "");
                EXPECT_EQ(source.outcome.recentMessages, c.recentMessages);
            }
        }
    }
}

}  // namespace
}  // namespace vibeloom

// Run as root, as the README's commands and CI are, SQLite gives every log,
// wal-index and journal it opens the owner of the database it belongs to.
// Reading someone else's copy must change no owner, mode or time of any file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>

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

constexpr uid_t kOwner = 4242;
constexpr gid_t kGroup = 4343;

struct Inode {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    int64_t changedNs, modifiedNs;
    bool operator==(const Inode&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Inode& inode) {
    return out << inode.uid << ":" << inode.gid << " mode " << std::oct << inode.mode << std::dec
               << " ctime " << inode.changedNs << " mtime " << inode.modifiedNs;
}

// The folder itself under ".".
std::map<std::string, Inode> inodes(const fs::path& folder) {
    std::map<std::string, Inode> all;
    const auto add = [&all](const std::string& name, const fs::path& path) {
        struct stat st = {};
        ::lstat(path.c_str(), &st);
        all[name] = {st.st_uid, st.st_gid, st.st_mode,
                     int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec,
                     int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
    };
    add(".", folder);
    for (const auto& entry : fs::directory_iterator(folder))
        add(entry.path().filename().string(), entry.path());
    return all;
}

// Someone else's copy, whose companions need not share the database's owner.
void handToOtherUsers(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const bool database = entry.path().filename() == "chat.db";
        ASSERT_EQ(::chown(entry.path().c_str(), database ? kOwner : kOwner + 1, kGroup), 0);
        ASSERT_EQ(::chmod(entry.path().c_str(), 0640), 0);
    }
    ASSERT_EQ(::chown(folder.c_str(), kOwner, kGroup), 0);
}

TEST(ReadingAsRoot, ChangesNoOwnerModeOrTimeOfAnyFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root is handed the companions' ownership";
    TempDir source;
    ChatDbFixture writer(source.path());
    const int64_t handle = writer.addHandle("+15550100");
    writer.addMessages(writer.addChat("chat", "Friends"), handle, false, 3);
    const fs::path db = writer.path();
    const auto copyWith = [&](const fs::path& to, std::initializer_list<const char*> suffixes) {
        for (const char* suffix : suffixes)
            fs::copy_file(db.string() + suffix, to / (std::string("chat.db") + suffix));
    };

    // A rollback journal left by a change that never finished: SQLite would
    // have to undo it, which a reader may not.
    // (Without syncs SQLite marks the journal live at once, as a sync would.)
    TempDir hot;
    writer.exec("PRAGMA synchronous = OFF");
    writer.exec("BEGIN");
    writer.exec("UPDATE message SET text = 'changed'");
    copyWith(hot.path(), {"", "-journal"});
    writer.exec("ROLLBACK");

    TempDir logged;
    writer.exec("PRAGMA journal_mode=WAL");
    writer.exec("PRAGMA wal_autocheckpoint=0");
    writer.addMessages(writer.addChat("recent", "Newer Friends"), handle, false, 2);
    copyWith(logged.path(), {"", "-wal", "-shm"});

    const struct {
        const char* name;
        const fs::path& folder;
        size_t chats;
        const char* error;
    } cases[] = {
        {"with its log and wal-index", logged.path(), 2, ""},
        {"with a journal to undo", hot.path(), 0,
         "chat.db-journal holds a change that was never finished"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handToOtherUsers(c.folder);
        const auto before = inodes(c.folder);
        std::string error;
        size_t chats = 0;
        try {
            chats = ChatRepository::loadChats(200, testing::sharedNames(),
                                              store::MessagesSource::chatDb(c.folder / "chat.db"))
                        .size();
        } catch (const DomainError& e) {
            error = e.message();
        }
        EXPECT_TRUE(canReadMessagesStore(store::MessagesSource::chatDb(c.folder / "chat.db")));
        EXPECT_EQ(inodes(c.folder), before);
        EXPECT_EQ(chats, c.chats);
        if (*c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
        }
    }
}

}  // namespace
}  // namespace vibeloom

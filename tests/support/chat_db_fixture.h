#pragma once
// Builds small chat.db files with the Mac's table and column names for tests.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/messages_source.h"

namespace vibeloom::testing {

// A fresh directory removed when the object goes away.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct FixtureMessage {
    int64_t chatId = 0;
    std::optional<std::string> text = std::string("hello");
    bool fromMe = false;
    int64_t handleId = 0;
    int64_t date = 0;
    std::optional<std::string> guid;  // generated when absent
    std::optional<std::string> associatedGuid;
    int associatedType = 0;
    std::optional<std::string> attributedBody;  // raw blob bytes
    bool guidIsNull = false;
};

class ChatDbFixture {
  public:
    // Creates dir/chat.db with the relaxed schema (NULLs allowed where tests need them).
    explicit ChatDbFixture(const std::filesystem::path& dir, std::string fileName = "chat.db");
    ~ChatDbFixture();
    ChatDbFixture(const ChatDbFixture&) = delete;
    ChatDbFixture& operator=(const ChatDbFixture&) = delete;

    const std::filesystem::path& path() const { return path_; }
    MessagesSource source() const { return MessagesSource::chatDb(path_); }
    sqlite3* db() const { return db_; }

    int64_t addHandle(std::optional<std::string> id, std::string service = "iMessage");
    int64_t addChat(std::optional<std::string> identifier,
                    std::optional<std::string> displayName = std::nullopt, int style = 43);
    void addParticipant(int64_t chatId, int64_t handleId);
    // Inserts the message (and its chat_message_join row when chatId != 0); returns ROWID.
    int64_t addMessage(const FixtureMessage& message);
    // Convenience: n plain messages from a handle (or from me when handleId == 0 and fromMe).
    std::vector<int64_t> addMessages(int64_t chatId, int64_t handleId, bool fromMe, int count,
                                     const std::string& text = "hello");
    std::string guidOf(int64_t messageRowId) const;
    void exec(const std::string& sql) const;

    // Closes the writer connection (tests that need the file alone).
    void close();

  private:
    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    int64_t nextGuid_ = 1;
    int64_t nextDate_ = 700'000'000'000'000'000;
};

}  // namespace vibeloom::testing

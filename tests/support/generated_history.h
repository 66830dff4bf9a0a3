#pragma once
// Generated Messages histories for tests: realistic chat.db files of any size
// written by the history generator.
#include <filesystem>

#include "history_generator.h"
#include "support/chat_db_fixture.h"

namespace vibeloom::testing {

// Writes dir/chat.db and returns its path.
std::filesystem::path generatedHistory(const history::HistoryOptions& options,
                                       const std::filesystem::path& dir);

// Writes chat.db into a fresh folder under the system temporary folder and
// returns its path. The folder is the caller's to remove; GeneratedHistory
// below does that by itself.
std::filesystem::path generatedHistory(const history::HistoryOptions& options);

// A generated history whose folder goes away with the object.
class GeneratedHistory {
  public:
    explicit GeneratedHistory(const history::HistoryOptions& options)
        : path_(generatedHistory(options, dir_.path())) {}

    const std::filesystem::path& path() const { return path_; }
    MessagesSource source() const { return MessagesSource::chatDb(path_); }
    const std::filesystem::path& dir() const { return dir_.path(); }

  private:
    TempDir dir_;
    std::filesystem::path path_;
};

}  // namespace vibeloom::testing

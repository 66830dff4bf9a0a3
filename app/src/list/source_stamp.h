#pragma once
// What the chat list was read from, as the file system shows it: equal stamps
// mean nothing the list shows can have changed since. A chat.db changes in
// its own file or in its write-ahead log (the origin's changing files); an
// opened backup is a fixed copy, so it is the same as long as it is the same
// opened backup.
#include <sys/types.h>

#include <ctime>
#include <memory>
#include <vector>

#include "store/messages_source.h"

namespace vibeloom::app {

class SourceStamp {
  public:
    static SourceStamp of(const MessagesSource& source);

    bool operator==(const SourceStamp&) const = default;

  private:
    struct FileState {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        time_t seconds = 0;
        long nanoseconds = 0;
        bool operator==(const FileState&) const = default;
    };
    static FileState stateOf(const std::filesystem::path& file);

    const MessagesOrigin* fixed_ = nullptr;  // the origin of a fixed copy
    std::vector<FileState> files_;
};

}  // namespace vibeloom::app

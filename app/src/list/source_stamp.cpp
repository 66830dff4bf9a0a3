#include "list/source_stamp.h"

#include <sys/stat.h>

namespace vibeloom::app {

SourceStamp SourceStamp::of(const MessagesSource& source) {
    SourceStamp stamp;
    if (source.isBackup()) {
        stamp.backup_ = source.backup().get();
        return stamp;
    }
    const std::filesystem::path& file = source.file();
    stamp.files_ = {stateOf(file), stateOf(std::filesystem::path(file).concat("-wal"))};
    return stamp;
}

SourceStamp::FileState SourceStamp::stateOf(const std::filesystem::path& file) {
    struct stat st = {};
    if (::stat(file.c_str(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

}  // namespace vibeloom::app

/*
 * Takes a snapshot of a source for later comparison: one stat result per changing file, or the
 * origin's address when there are none.
 */
#include "list/source_stamp.h"

#include <sys/stat.h>

namespace vibeloom::app {

SourceStamp SourceStamp::of(const MessagesSource& source) {
    SourceStamp stamp;
    const std::vector<std::filesystem::path> files = source.origin().changingFiles();
    if (files.empty()) {
        stamp.fixed_ = &source.origin();
        return stamp;
    }
    for (const std::filesystem::path& file : files) stamp.files_.push_back(stateOf(file));
    return stamp;
}

SourceStamp::FileState SourceStamp::stateOf(const std::filesystem::path& file) {
    struct stat st = {};
    // A missing file gets the default state, exists false, so its later creation changes the
    // stamp.
    if (::stat(file.c_str(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

}  // namespace vibeloom::app

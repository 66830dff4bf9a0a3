#include "storypack/pack_directory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "files/unique_fd.h"
#include "text/uuid.h"

namespace vibeloom::inline storypack {
namespace fs = std::filesystem;
using files::UniqueFd;
namespace {

constexpr mode_t kPrivateMode = 0700;

[[noreturn]] void throwErrno(const char* what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// umask may have taken bits away; set exactly 0700 on the folder just made,
// through a descriptor that refuses to follow a symlink swapped in meanwhile.
void makePrivate(const fs::path& directory) {
    UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        throwErrno("Cannot open the new folder", directory, errno);
    if (::fchmod(fd.get(), kPrivateMode) != 0)
        throwErrno("Cannot protect the new folder", directory, errno);
}

}  // namespace

fs::path makePackDirectory() {
    const fs::path parent = fs::temp_directory_path();
    fs::create_directories(parent);
    const fs::path directory = parent / ("VibeloomStoryPack-" + text::makeUuid());
    // Plain mkdir never follows or reuses what is already there.
    if (::mkdir(directory.c_str(), kPrivateMode) != 0)
        throwErrno("Cannot create the story pack folder", directory, errno);
    makePrivate(directory);
    return directory;
}

void createPrivateDirectories(const fs::path& directory) {
    // Never normalised as text: "link/.." is wherever the file system says.
    const fs::path target = fs::absolute(directory);
    fs::path prefix;
    for (const fs::path& part : target) {
        if (part.empty())
            continue;
        prefix /= part;
        std::error_code error;
        const fs::file_status status = fs::status(prefix, error);
        if (fs::is_directory(status))
            continue;
        if (fs::exists(status))
            throwErrno("Not a folder", prefix, ENOTDIR);
        if (::mkdir(prefix.c_str(), kPrivateMode) == 0) {
            makePrivate(prefix);
        } else if (errno != EEXIST || !fs::is_directory(prefix)) {
            throwErrno("Cannot create the folder", prefix, errno == EEXIST ? ENOTDIR : errno);
        }
    }
}

}  // namespace vibeloom::inline storypack

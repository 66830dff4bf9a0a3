/*
 * Opens the kinds of things that can stand at a path and checks how they are classified, which
 * errno comes back and that a descriptor is held only for a regular file, then reads by offset
 * through such a descriptor.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "files/atomic_file.h"
#include "files/open_regular.h"
#include "support/chat_db_fixture.h"

namespace vibeloom::files {
namespace {

namespace fs = std::filesystem;
using Found = OpenedFile::Found;

// Whatever stands at the path, the open returns at once and says what it was.
TEST(OpenRegular, KeepsOnlyRegularFilesOpenAndNeverWaitsOnAFifo) {
    testing::TempDir dir;
    std::ofstream(dir.path() / "file") << "0123456789";
    // Nothing opens the other end of this FIFO, so a plain blocking open for reading would hang
    // the test.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    fs::create_symlink(dir.path() / "file", dir.path() / "link");
    struct Case {
        fs::path path;
        Found found;
        int error;
    };
    const Case cases[] = {
        {dir.path() / "file", Found::Regular, 0}, {dir.path() / "link", Found::Regular, 0},
        {dir.path(), Found::Folder, 0},           {dir.path() / "fifo", Found::NotRegular, 0},
        {"/dev/zero", Found::NotRegular, 0},      {dir.path() / "none", Found::Unreadable, ENOENT},
    };
    for (const Case& c : cases) {
        const OpenedFile opened = openRegular(c.path);
        EXPECT_EQ(opened.found, c.found) << c.path;
        EXPECT_EQ(opened.error, c.error) << c.path;
        EXPECT_EQ(opened.fd.valid(), c.found == Found::Regular) << c.path;
    }

    const OpenedFile file = openRegular(dir.path() / "file");
    EXPECT_EQ(file.size, 10u);
    unsigned char bytes[4] = {};
    // Offset 6 plus 4 bytes ends exactly at the size of 10. From offset 7 only three bytes are
    // left, and a short read counts as a failure.
    ASSERT_TRUE(readAt(file.fd.get(), bytes, sizeof bytes, 6));
    EXPECT_EQ(std::string(bytes, bytes + 4), "6789");
    EXPECT_FALSE(readAt(file.fd.get(), bytes, sizeof bytes, 7));  // ends before four bytes

    // The copy of a shared page reads its source this way too.
    testing::TempDir out;
    EXPECT_THROW(copyFileReplacing(dir.path() / "fifo", out.path(), "page.png"),
                 fs::filesystem_error);
}

}  // namespace
}  // namespace vibeloom::files

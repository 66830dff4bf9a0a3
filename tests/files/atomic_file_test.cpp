/*
 * Exercises replacing writes and copies into a folder, and the making of private folders, against
 * a real temporary directory. The fixture gives a test an empty out folder and keeps sources and
 * link targets beside it in the parent, so counting the entries of out shows exactly what a call
 * left there. Results are checked by reading files back, by counting and by lstat modes. The last
 * two tests do without the fixture: one points TMPDIR at a folder of its own and looks at the pack
 * folders made there, the other compares the modes of new and existing folders.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "files/atomic_file.h"
#include "storypack/pack_directory.h"
#include "support/chat_db_fixture.h"

namespace vibeloom::files {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
    // Binary mode and the whole-buffer copy keep NUL bytes and line ends. A missing file reads as
    // an empty string, so a match with non-empty text also proves that the file exists.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller goes on.
    std::ofstream(path, std::ios::binary) << text;
}

mode_t modeOf(const fs::path& path) {
    struct stat status = {};
    // lstat looks at a symlink itself, not at what it points to. The 07777 mask below drops the
    // file type bits, so a folder's 040700 compares equal to 0700.
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

size_t entryCount(const fs::path& folder) {
    // directory_iterator skips only . and .., so a hidden leftover counts as well.
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class ReplacingWrites : public ::testing::Test {
  protected:
    testing::TempDir dir_;
    fs::path out() const { return dir_.path() / "out"; }
    void SetUp() override { fs::create_directory(out()); }
};

TEST_F(ReplacingWrites, WritesNewFilesAndReplacesOldOnesWithoutLeftovers) {
    const fs::path written = writeFileReplacing(out(), "a.png", "first");
    EXPECT_EQ(written, out() / "a.png");
    EXPECT_EQ(contentsOf(written), "first");
    // The length is given because the text starts with a NUL: that byte and the six letters make
    // 7. Made from the bare literal, the view would be empty.
    writeFileReplacing(out(), "a.png", std::string_view("\0second", 7));
    EXPECT_EQ(contentsOf(written), std::string("\0second", 7));
    EXPECT_EQ(entryCount(out()), 1u);  // no partial files left behind
}

TEST_F(ReplacingWrites, ReplaceASymlinkItselfNeverItsTarget) {
    const fs::path target = dir_.path() / "precious.txt";
    writeText(target, "keep me");
    fs::create_symlink(target, out() / "a.png");
    fs::create_symlink(dir_.path() / "missing", out() / "b.png");  // dangling
    writeText(dir_.path() / "source.png", "copied");

    writeFileReplacing(out(), "a.png", "page");
    copyFileReplacing(dir_.path() / "source.png", out(), "b.png");

    EXPECT_EQ(contentsOf(target), "keep me");
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(dir_.path() / "missing"));
    for (const char* name : {"a.png", "b.png"}) {
        // is_regular_file follows links and would pass for a link to a file too, so the entry
        // itself is tested first.
        EXPECT_FALSE(fs::is_symlink(out() / name)) << name;
        EXPECT_TRUE(fs::is_regular_file(out() / name)) << name;
    }
    EXPECT_EQ(contentsOf(out() / "a.png"), "page");
    EXPECT_EQ(contentsOf(out() / "b.png"), "copied");
}

TEST_F(ReplacingWrites, AFolderInTheWayIsAnErrorAndStays) {
    fs::create_directory(out() / "a.png");
    writeText(out() / "a.png" / "inside.txt", "mine");
    writeText(dir_.path() / "source.png", "copied");
    try {
        writeFileReplacing(out(), "a.png", "page");
        FAIL() << "expected an error";
    } catch (const fs::filesystem_error& e) {
        EXPECT_NE(std::string(e.what()).find("a folder of that name is in the way"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(copyFileReplacing(dir_.path() / "source.png", out(), "a.png"),
                 fs::filesystem_error);
    EXPECT_EQ(contentsOf(out() / "a.png" / "inside.txt"), "mine");
    // The folder a.png is the one entry: neither failed call may leave a partial file beside it.
    EXPECT_EQ(entryCount(out()), 1u);
}

TEST_F(ReplacingWrites, CopyFollowsASymlinkedSourceAndRejectsAFolder) {
    writeText(dir_.path() / "real.png", "bytes");
    fs::create_symlink(dir_.path() / "real.png", dir_.path() / "link.png");
    copyFileReplacing(dir_.path() / "link.png", out(), "c.png");
    EXPECT_EQ(contentsOf(out() / "c.png"), "bytes");
    EXPECT_THROW(copyFileReplacing(dir_.path(), out(), "d.png"), fs::filesystem_error);
    EXPECT_THROW(copyFileReplacing(dir_.path() / "none.png", out(), "d.png"), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(out() / "d.png"));
}

TEST_F(ReplacingWrites, HiddenLeftoversOfThisNameGoAndOthersStay) {
    const std::string uuid = "0F8C2D4E-1A2B-4C3D-8E9F-A0B1C2D3E4F5";
    const std::vector<std::pair<std::string, bool>> entries = {
        {".a.png." + uuid + ".partial", false},  // a killed writer's
        {".b.png." + uuid + ".partial", true},   // another page's: its own write sweeps it
        {".a.png.0f8c2d4e-1a2b-4c3d-8e9f-a0b1c2d3e4f5.partial", true},  // not our pattern
        {".a.png.notes.partial", true},
        {"a.png." + uuid + ".partial", true},
    };
    for (const auto& [name, stays] : entries) writeText(out() / name, "old");
    // Swaps the leading 0 of the UUID for a 1. The name keeps the pattern but is not taken by the
    // first entry, so what spares it is being a folder.
    const std::string folderLikeOurs = ".a.png.1" + uuid.substr(1) + ".partial";
    fs::create_directory(out() / folderLikeOurs);

    writeFileReplacing(out(), "a.png", "page");
    writeFileReplacing(out(), "a.png",
                       "again");  // replacing an existing page leaves no hidden file either
    copyFileReplacing(out() / "a.png", out(), "c.png");
    for (const auto& [name, stays] : entries) EXPECT_EQ(fs::exists(out() / name), stays) << name;
    EXPECT_TRUE(fs::is_directory(out() / folderLikeOurs));
    EXPECT_EQ(contentsOf(out() / "a.png"), "again");
    EXPECT_EQ(contentsOf(out() / "c.png"), "again");
    // Five entries less the one swept, plus the look-alike folder, a.png and c.png: 5 - 1 + 3 = 7.
    EXPECT_EQ(entryCount(out()), entries.size() - 1 + 3);
}

TEST(PackDirectory, FreshPrivateFolderInTheTemporaryFolderEachTime) {
    testing::TempDir tmp;
    const char* previous = std::getenv("TMPDIR");
    // Copied now, because the setenv below may invalidate the pointer getenv returned. Afterwards
    // previous serves only as a null test.
    const std::string saved = previous ? previous : "";
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    const fs::path first = makePackDirectory();
    const fs::path second = makePackDirectory();
    // Restored before an assertion can leave the test early. A variable that was unset is removed
    // again, not left empty.
    previous ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");

    EXPECT_NE(first, second);
    for (const fs::path& folder : {first, second}) {
        EXPECT_EQ(folder.parent_path(), tmp.path());
        const std::string name = folder.filename().string();
        // The prefix has 18 characters and the UUID 36, so 54. This must be an ASSERT, as
        // substr(18) below throws on a shorter name.
        ASSERT_EQ(name.size(), std::string("VibeloomStoryPack-").size() + 36) << name;
        EXPECT_TRUE(name.starts_with("VibeloomStoryPack-"));
        EXPECT_EQ(name.substr(18).find_first_of("abcdef"), std::string::npos)
            << "upper-case UUID: " << name;
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(modeOf(folder), 0700u);
    }
}

TEST(PrivateDirectories, NewFoldersAre0700AndExistingOnesKeepTheirMode) {
    testing::TempDir tmp;
    const fs::path existing = tmp.path() / "shared";
    // The umask can narrow the mode given here, so chmod then sets 0755 exactly. It has to differ
    // from 0700 to show that it was left alone.
    fs::create_directory(existing);
    ::chmod(existing.c_str(), 0755);
    const fs::path deep = existing / "a" / "b";

    createPrivateDirectories(deep);
    EXPECT_EQ(modeOf(existing), 0755u);
    EXPECT_EQ(modeOf(existing / "a"), 0700u);
    EXPECT_EQ(modeOf(deep), 0700u);
    createPrivateDirectories(deep);  // already there: fine

    writeText(tmp.path() / "file", "x");
    // A file fails both as the last part of the path and where a parent folder is needed.
    EXPECT_THROW(createPrivateDirectories(tmp.path() / "file"), fs::filesystem_error);
    EXPECT_THROW(createPrivateDirectories(tmp.path() / "file" / "below"), fs::filesystem_error);
}

}  // namespace
}  // namespace vibeloom::files

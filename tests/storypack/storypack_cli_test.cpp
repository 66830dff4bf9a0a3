/*
 * Runs the program's storypack command and checks its exit code, what it prints on each stream and
 * what it leaves on disk. The fixture writes a small database with one chat that has enough
 * messages for a pack and one that has too few. Rendering and folder tests mostly ask for chat -1,
 * the demo, while tests of a stored chat use cli(), which adds that database. Pages are checked by
 * file name and by the size in their PNG header. VIBELOOM_CLI names the program under test, so a
 * test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <filesystem>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/chat_db_fixture.h"
#include "support/cli_process.h"

namespace vibeloom {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;

// A file that cannot be opened reads as an empty string, so pngSize() gives {0, 0} for a missing
// page instead of throwing.
std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Width and height from the IHDR chunk, or {0, 0} for anything but a PNG.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& path) {
    const std::string bytes = contentsOf(path);
    // The 24 bytes are the signature (8), the chunk's length and type (4 + 4), then width and
    // height (4 + 4). Checking the size first keeps the reads at 16 and 20 inside the string.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    // PNG numbers are big-endian: 00 00 04 38 gives 4 * 256 + 56 = 1080. The cast to unsigned char
    // keeps bytes from 0x80 up from being sign-extended over the higher bits.
    auto be32 = [&bytes](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {be32(16), be32(20)};
}

// Follows symlinks, and drops the file type bits so that the result compares directly with an
// octal mode such as 0700.
mode_t modeOf(const fs::path& path) {
    struct stat status = {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// In page order, so index 0 is the cover and index 2 is Haha. The two-digit numbers make this the
// sorted order too, which the comparison with entriesBelow() needs.
const std::vector<std::string> kDemoFiles = {
    "World Leaders Summit \U0001F30D-01-Cover.png",
    "World Leaders Summit \U0001F30D-02-Advanced.png",
    "World Leaders Summit \U0001F30D-03-Haha.png",
    "World Leaders Summit \U0001F30D-04-Like.png",
    "World Leaders Summit \U0001F30D-05-Love.png",
    "World Leaders Summit \U0001F30D-06-Emphasize.png",
    "World Leaders Summit \U0001F30D-07-Question.png",
    "World Leaders Summit \U0001F30D-08-Dislike.png",
};

class StoryPackCli : public ::testing::Test {
  protected:
    // GTEST_SKIP returns from here and keeps the test body from running, so no database is built
    // for a skipped test. The writer object is local and gone before any test starts the program;
    // only the path and the chat ids are kept.
    void SetUp() override {
        if (!testing::cliAvailable())
            GTEST_SKIP() << "run through ctest";
        // Builds without the app (the sanitizer build) have no page renderer.
        const char* cli = std::getenv("VIBELOOM_CLI");
        if (!std::filesystem::exists(std::filesystem::path(cli).parent_path() /
                                     "vibeloom-storypack-renderer")) {
            GTEST_SKIP() << "the story pack renderer is not built";
        }
        testing::ChatDbFixture db(dir_.path());
        const int64_t a = db.addHandle("+15550100"), b = db.addHandle("+15550111");
        pairChat_ = db.addChat("chat-pair", "Just us");
        db.addParticipant(pairChat_, a);
        db.addParticipant(pairChat_, b);
        // 8 received and 6 sent messages are enough for a pack; the quiet chat's 2 are not, which
        // ErrorsAndUsage relies on.
        db.addMessages(pairChat_, a, false, 8);
        db.addMessages(pairChat_, 0, true, 6);
        quietChat_ = db.addChat("chat-quiet", "Quiet");
        db.addParticipant(quietChat_, a);
        db.addMessages(quietChat_, a, false, 2);
        database_ = db.path();
    }

    // The database option goes in front of the command: {"storypack", "999"} runs as --db <path>
    // storypack 999. The arguments are taken by value, so the caller's list stays unchanged.
    CliRun cli(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--db", database_.string()});
        return testing::runCli(args, dir_.path(), true);
    }

    testing::TempDir dir_;
    fs::path database_;
    int64_t pairChat_ = 0;
    int64_t quietChat_ = 0;
};

TEST_F(StoryPackCli, DemoPackIntoNewFoldersWithProgressAndPaths) {
    const fs::path out = dir_.path() / "made" / "for" / "pack";
    const CliRun run =
        testing::runCli({"storypack", "-1", "--out", out.string()}, dir_.path(), true);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Progress belongs on the error stream, which leaves standard output with nothing but the page
    // paths, one per line.
    EXPECT_EQ(
        linesOf(run.err),
        (std::vector<std::string>{
            "Rendering 1/8: cover\u2026", "Rendering 2/8: Advanced\u2026",
            "Rendering 3/8: \U0001F602 Haha\u2026", "Rendering 4/8: \U0001F44D Like\u2026",
            "Rendering 5/8: \u2764\uFE0F Love\u2026", "Rendering 6/8: \u203C\uFE0F Emphasize\u2026",
            "Rendering 7/8: \u2753 Question\u2026", "Rendering 8/8: \U0001F44E Dislike\u2026",
            "Done."}));
    const std::vector<std::string> paths = linesOf(run.out);
    ASSERT_EQ(paths.size(), kDemoFiles.size()) << run.out;
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(paths[i], (out / kDemoFiles[i]).string());
        EXPECT_EQ(pngSize(paths[i]), std::make_pair(1080u, 1920u)) << paths[i];
    }
    // Counting the folder's entries also catches leftovers, such as a temporary file, that the
    // printed paths would not reveal.
    EXPECT_EQ(
        static_cast<size_t>(std::distance(fs::directory_iterator(out), fs::directory_iterator())),
        8u);
    // The parents made on the way must be private to the owner as well, not just the last folder.
    for (const fs::path& made : {dir_.path() / "made", dir_.path() / "made" / "for", out})
        EXPECT_EQ(modeOf(made), 0700u) << made;
}

TEST_F(StoryPackCli, ExistingFolderKeepsItsModeAndSymlinkedPagesAreReplaced) {
    // The mode is set by chmod because the umask would alter one given at creation. 0751 is
    // neither the 0700 of a folder the program makes nor a usual default, so a reset would show.
    const fs::path out = dir_.path() / "existing";
    fs::create_directory(out);
    ::chmod(out.c_str(), 0751);
    const fs::path victim = dir_.path() / "victim.txt";
    std::ofstream(victim) << "untouched";
    // The link sits where the cover goes. Writing through it would overwrite victim.txt, so the
    // test wants both the victim unchanged and a regular PNG in the link's place.
    fs::create_symlink(victim, out / kDemoFiles[0]);

    const CliRun run =
        testing::runCli({"storypack", "-1", "--out", out.string()}, dir_.path(), true);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(modeOf(out), 0751u);
    EXPECT_EQ(contentsOf(victim), "untouched");
    EXPECT_FALSE(fs::is_symlink(out / kDemoFiles[0]));
    EXPECT_EQ(pngSize(out / kDemoFiles[0]), std::make_pair(1080u, 1920u));
}

TEST_F(StoryPackCli, AFolderAtAPageNameStopsThePackAndEarlierPagesStay) {
    const fs::path out = dir_.path() / "blocked";
    // The folder takes the third page's name, so pages 1 and 2 get written and page 3 fails. That
    // leaves three entries: two PNGs and the folder itself. No path is printed, although two pages
    // exist.
    fs::create_directories(out / kDemoFiles[2]);
    const CliRun run =
        testing::runCli({"storypack", "-1", "--out", out.string()}, dir_.path(), true);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find("Error: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("a folder of that name is in the way"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_directory(out / kDemoFiles[2]));
    EXPECT_EQ(pngSize(out / kDemoFiles[0]), std::make_pair(1080u, 1920u));
    EXPECT_EQ(pngSize(out / kDemoFiles[1]), std::make_pair(1080u, 1920u));
    EXPECT_EQ(
        static_cast<size_t>(std::distance(fs::directory_iterator(out), fs::directory_iterator())),
        3u)
        << "no page after the failed one, nothing hidden";
}

TEST_F(StoryPackCli, TheOutputFolderIsFoundByTheFileSystemNotByItsText) {
    // Shortened as text, lnk/../beside would be "beside" in the test's folder. The file system
    // follows lnk to real/inner first, so its parent is real and the pages belong in real/beside.
    // The second case gives a link as the output folder itself, which must be followed and not
    // replaced.
    fs::create_directories(dir_.path() / "real" / "inner");
    fs::create_directory_symlink(dir_.path() / "real" / "inner", dir_.path() / "lnk");
    fs::create_directory_symlink(dir_.path() / "real" / "inner", dir_.path() / "pack-link");
    struct Case {
        fs::path out;
        fs::path landsIn;
    } cases[] = {
        {dir_.path() / "lnk" / ".." / "beside", dir_.path() / "real" / "beside"},
        {dir_.path() / "pack-link", dir_.path() / "real" / "inner"},
    };
    for (const Case& c : cases) {
        const CliRun run =
            testing::runCli({"storypack", "-1", "--out", c.out.string()}, dir_.path(), true);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> paths = linesOf(run.out);
        ASSERT_EQ(paths.size(), kDemoFiles.size());
        for (const std::string& path : paths)
            EXPECT_EQ(pngSize(path), std::make_pair(1080u, 1920u)) << path;
        EXPECT_EQ(pngSize(c.landsIn / kDemoFiles[0]), std::make_pair(1080u, 1920u)) << c.out;
    }
    EXPECT_FALSE(fs::exists(dir_.path() / "beside"));
    EXPECT_TRUE(fs::is_symlink(dir_.path() / "pack-link"));
}

TEST_F(StoryPackCli, AMissingOrUnrunnableRendererIsNamedBeforeAnyFolderIsMade) {
    // A copy of the program in a folder of its own, with no renderer beside
    // it and none where an installed one would be.
    const fs::path bin = dir_.path() / "bin";
    fs::create_directory(bin);
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    // The variable is restored before the first expectation, so later tests see the real program
    // again.
    const std::string realCli = std::getenv("VIBELOOM_CLI");
    fs::copy_file(realCli, bin / "vibeloom-cli");
    ::setenv("VIBELOOM_CLI", (bin / "vibeloom-cli").c_str(), 1);
    const fs::path out = dir_.path() / "never" / "made";
    const CliRun missing =
        testing::runCli({"storypack", "-1", "--out", out.string()}, dir_.path(), true);
    // The first run had to come before this file existed. Mode 0644 has no execute bit, which
    // stops even root from running it.
    std::ofstream(bin / "vibeloom-storypack-renderer") << "#!/bin/sh\n";
    ::chmod((bin / "vibeloom-storypack-renderer").c_str(), 0644);
    const CliRun unrunnable =
        testing::runCli({"storypack", "-1", "--out", out.string()}, dir_.path(), true);
    ::setenv("VIBELOOM_CLI", realCli.c_str(), 1);

    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.starts_with("Error: The story pack renderer is missing: "))
        << missing.err;
    EXPECT_EQ(unrunnable.exitCode, 1);
    EXPECT_EQ(unrunnable.err, "Error: The story pack renderer is not an executable program: " +
                                  (bin / "vibeloom-storypack-renderer").string() + "\n");
    EXPECT_FALSE(fs::exists(dir_.path() / "never"));
}

// Every entry under folder, as paths relative to it.
std::vector<std::string> entriesBelow(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.push_back(fs::relative(entry.path(), folder).string());
    // Directory iteration has no set order, so sorting is what makes the lists comparable.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Environment variables set or removed for one scope.
class EnvironmentScope {
  public:
    void set(const char* name, const char* value) {
        // The old value is copied before it is overwritten. An empty optional records that the
        // variable was not set, which differs from being set to an empty string.
        saved_.emplace_back(
            name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~EnvironmentScope() {
        // Undone newest first, so a name set twice ends at its first value: with X=a, then set to
        // b and to c, the saved values are a and b, and a is restored last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->second ? ::setenv(it->first.c_str(), it->second->c_str(), 1)
                       : ::unsetenv(it->first.c_str());
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(StoryPackCli, NothingIsWrittenOutsideTheOutputFolder) {
    const fs::path home = dir_.path() / "quiet-home", tmp = dir_.path() / "quiet-tmp";
    fs::create_directories(home);
    fs::create_directories(tmp);
    CliRun run;
    {
        // The block ends before the assertions, so the environment is back even when one of them
        // leaves the test early.
        EnvironmentScope environment;
        environment.set("TMPDIR", tmp.c_str());
        environment.set("XDG_RUNTIME_DIR", nullptr);
        environment.set("XDG_CACHE_HOME", nullptr);
        run = testing::runCli({"storypack", "-1", "--out", (dir_.path() / "quiet-pack").string()},
                              home, true);
    }
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(entriesBelow(home), (std::vector<std::string>{"err", "out"}))
        << "only the test's own captures";
    EXPECT_EQ(entriesBelow(tmp), std::vector<std::string>{});
    EXPECT_EQ(entriesBelow(dir_.path() / "quiet-pack"), kDemoFiles);
}

TEST_F(StoryPackCli, AChatTheListLeavesOutGetsItsTitle) {
    const fs::path out = dir_.path() / "pair";
    const CliRun run = cli({"storypack", std::to_string(pairChat_), "--out", out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> paths = linesOf(run.out);
    ASSERT_EQ(paths.size(), 8u);
    EXPECT_EQ(paths[0], (out / "Just us-01-Cover.png").string());
    EXPECT_EQ(paths[7], (out / "Just us-08-Dislike.png").string());
}

TEST_F(StoryPackCli, ALongTitleWithANulGivesEightRealFiles) {
    // The explicit length of 5 keeps the NUL; from the bare literal the string would end after
    // "Trip".
    std::string title("Trip\0", 5);
    // Each letter takes two bytes in UTF-8, so the title has 155 characters but 305 bytes. That is
    // over the 255 bytes common file systems allow for a name, though a count of characters would
    // not notice.
    for (int i = 0; i < 150; ++i) title += "\u00E9";
    testing::ChatDbFixture db(dir_.path(), "long.db");
    const int64_t a = db.addHandle("+15550100");
    const int64_t chat = db.addChat("chat-long", title);
    db.addParticipant(chat, a);
    db.addMessages(chat, a, false, 8);
    db.addMessages(chat, 0, true, 6);
    const fs::path out = dir_.path() / "long-pack";
    const CliRun run = testing::runCli(
        {"--db", db.path().string(), "storypack", std::to_string(chat), "--out", out.string()},
        dir_.path(), true);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> paths = linesOf(run.out);
    ASSERT_EQ(paths.size(), 8u) << run.out;
    for (const std::string& path : paths) {
        EXPECT_EQ(pngSize(path), std::make_pair(1080u, 1920u)) << path;
        // The NUL has to come out as a dash, not end the name at "Trip".
        EXPECT_TRUE(fs::path(path).filename().string().starts_with("Trip-\u00E9")) << path;
    }
    // Eight entries show that shortening the title kept the page part of each name; without it,
    // pages would overwrite one another.
    EXPECT_EQ(
        static_cast<size_t>(std::distance(fs::directory_iterator(out), fs::directory_iterator())),
        8u);
}

TEST_F(StoryPackCli, AYearEndsEveryFileStem) {
    const fs::path out = dir_.path() / "year";
    const CliRun run =
        cli({"storypack", std::to_string(pairChat_), "--year", "2023", "--out", out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> paths = linesOf(run.out);
    ASSERT_EQ(paths.size(), 8u);
    EXPECT_EQ(paths[0], (out / "Just us-2023-01-Cover.png").string());
    EXPECT_EQ(paths[7], (out / "Just us-2023-08-Dislike.png").string());
}

TEST_F(StoryPackCli, ErrorsAndUsage) {
    const fs::path file = dir_.path() / "a-file";
    std::ofstream(file) << "x";
    const fs::path out = (dir_.path() / "unused").string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // Compared as a prefix, so an empty string accepts any message and the case checks only
        // the exit code and the empty output. Code 1 is for a well-formed request that fails, 2
        // for wrong usage.
        std::string errorStart;
    };
    const std::vector<Case> cases = {
        {{"storypack", "999", "--out", out}, 1, "Error: no chat with id 999\n"},
        {{"storypack", std::to_string(quietChat_), "--out", out},
         1,
         "Error: Not enough data for a story pack\n"},
        {{"storypack", "-1", "--out", file.string()}, 1, "Error: "},
        {{"storypack", "-1"}, 2, ""},
        {{"storypack", "one", "--out", out}, 2, ""},
        {{"storypack", "-1", "--out", out, "--extra"}, 2, ""},
        // The pair's messages are all of 2023: other periods are empty.
        {{"storypack", std::to_string(pairChat_), "--out", out, "--year", "2022"},
         1,
         "Error: Not enough data for a story pack\n"},
        {{"storypack", std::to_string(pairChat_), "--out", out, "--last-12-months"},
         1,
         "Error: Not enough data for a story pack\n"},
        {{"storypack", "-1", "--out", out, "--year", "2023", "--last-12-months"}, 2, ""},
        {{"storypack", "-1", "--out", out, "--year", "23"}, 2, ""},
        {{"storypack", "-1", "--year", "2001", "--out", out},
         2,
         "The demo chat has fixed numbers for no period"},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[1] << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_TRUE(run.err.starts_with(c.errorStart)) << run.err;
    }
    // Checked once after the loop: none of the refused requests may have created the output
    // folder.
    EXPECT_FALSE(fs::exists(out));

    const CliRun help = cli({"storypack", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: vibeloom-cli")) << help.out;
    EXPECT_NE(help.out.find("[--year YYYY | --last-12-months]"), std::string::npos) << help.out;

    // Calls runCli directly because cli() would put the fixture's own database in front.
    const CliRun unreadable = testing::runCli(
        {"--db", (dir_.path() / "missing.db").string(), "storypack", "3", "--out", out.string()},
        dir_.path(), true);
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_TRUE(unreadable.err.starts_with("Error: ")) << unreadable.err;
}

}  // namespace
}  // namespace vibeloom

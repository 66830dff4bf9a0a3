#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "life_analysis/life_analysis.h"
#include "life_analysis_test_support.h"
#include "support/fake_address_book.h"
#include "support/generated_history.h"

namespace vibeloom {
namespace {

using life_analysis_test::UserLocaleScope;
using testing::GeneratedHistory;
using testing::person;
using testing::SharedCacheScope;

// Recorded from a build known to be right; VIBELOOM_RECORD_PROMPT=1 writes it
// afresh (then read the diff before committing it).
// From the source folder ctest names: __FILE__ may be relative to the build
// folder (compiler caches rewrite it), which ctest does not run in.
std::filesystem::path recordedPromptPath() {
    const std::filesystem::path relative = "tests/life_analysis/data/generated_history_prompt.txt";
    if (const char* source = std::getenv("VIBELOOM_SOURCE_DIR"))
        return std::filesystem::path(source) / relative;
    return std::filesystem::path(__FILE__).parent_path() / "data" / "generated_history_prompt.txt";
}
const std::filesystem::path kRecordedPrompt = recordedPromptPath();

std::vector<std::string> handlesOf(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM handle WHERE id IS NOT NULL ORDER BY ROWID", -1,
                       &statement, nullptr);
    std::vector<std::string> handles;
    while (sqlite3_step(statement) == SQLITE_ROW)
        handles.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return handles;
}

// Three of every four handles named, some with one word only, so the
// labels, the contact summaries and the name bonus all have work.
void nameMostHandles(testing::FakeAddressBook& book, const std::vector<std::string>& handles) {
    static const char* given[] = {"Nina", "Omar", "Priya", "Sam", "Lena", "Kofi", "Mei"};
    static const char* family[] = {"Park", "Haddad", "Rao", "Ortiz", "Berg"};
    for (size_t i = 0; i < handles.size(); ++i) {
        if (i % 4 == 3)
            continue;
        const bool email = handles[i].find('@') != std::string::npos;
        book.contacts.push_back(
            person(given[i % 7], i % 5 == 0 ? "" : family[(i / 7) % 5],
                   email ? std::vector<std::string>{} : std::vector{handles[i]},
                   email ? std::vector{handles[i]} : std::vector<std::string>{}));
    }
}

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The whole prompt of a generated history of many chats (some texts only in
// attributedBody), byte for byte: how the gathering stores its snippets must
// never show in what is sent.
TEST(LifeAnalysisRecordedPrompt, GeneratedHistoryGivesTheRecordedPromptToTheByte) {
    history::HistoryOptions options;
    options.seed = 11;
    options.messageCount = 9000;
    options.attributedBodyOnlyShare = 0.3;
    const GeneratedHistory generated(options);
    SharedCacheScope contacts;
    nameMostHandles(contacts.book(), handlesOf(generated.path()));
    UserLocaleScope locale("en_US", "America/New_York");

    const std::optional<LifeAnalysisInputs> inputs =
        gatherLifeAnalysisInputs(testing::sharedNames(), generated.source());
    ASSERT_TRUE(inputs.has_value());
    const std::string prompt = lifeAnalysisPrompt(*inputs);
    ASSERT_GT(inputs->periods.size(), 10u);

    if (std::getenv("VIBELOOM_RECORD_PROMPT")) {
        std::filesystem::create_directories(kRecordedPrompt.parent_path());
        std::ofstream(kRecordedPrompt, std::ios::binary) << prompt;
    }
    const std::string recorded = contentsOf(kRecordedPrompt);
    ASSERT_FALSE(recorded.empty()) << "missing " << kRecordedPrompt;
    EXPECT_EQ(prompt.size(), recorded.size());
    EXPECT_TRUE(prompt == recorded) << "the prompt differs from " << kRecordedPrompt;
}

}  // namespace
}  // namespace vibeloom

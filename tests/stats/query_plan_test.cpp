#include <gtest/gtest.h>
#include <sqlite3.h>

#include "activity/activity_sql.h"
#include "history_generator.h"
#include "stats/chat_row_pass.h"
#include "stats/period_calendar.h"
#include "stats/period_filter.h"
#include "stats/stats_sql.h"
#include "support/chat_db_fixture.h"

namespace vibeloom {
namespace {

// The plan's detail lines for sql, with its parameters left unbound.
std::vector<std::string> planOf(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &stmt, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    std::vector<std::string> lines;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        lines.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
    return lines;
}

// Every table is reached by an index seek: no full scan, no correlated
// subquery. Without statistics the seek starts from the chat's join rows and
// reaches messages and handles by rowid, so the work follows the chat's size.
void expectSeeksOnly(sqlite3* db, bool fromTheChat) {
    // The detail screen's one read of a chat, as it runs on this history.
    sqlite3* ownRaw = nullptr;
    sqlite3_open_v2(sqlite3_db_filename(db, "main"), &ownRaw, SQLITE_OPEN_READONLY, nullptr);
    const Connection own(ownRaw);
    const std::string allTime[] = {
        stats_sql::kTotalMessages,
        stats_sql::kTotalReactions,
        stats_sql::kMessagesPerPerson,
        stats_sql::kReactionsGiven,
        stats_sql::kSenderByGuid,
        stats_sql::kReactionsReceived,
        stats_sql::kLaughEdges,
        stats_sql::reactionAggregates(),
        stats_sql::kSenderByGuidWithDate,
        activity_sql::kRows,
        activity_sql::kTexts,
    };
    // The same statements narrowed to a year: the date ranges add no scan.
    const PeriodFilter year = PeriodFilter::within(PeriodCalendar("UTC").calendarYear(2020));
    std::vector<std::string> statements(std::begin(allTime), std::end(allTime));
    for (const std::string& sql : allTime) {
        const bool ofReactions = sql.find("FROM message r\n") != std::string::npos;
        statements.push_back(year.statement(sql, ofReactions ? "r.date" : "m.date"));
    }
    statements.push_back(ChatRowPass::statement(own));
    statements.push_back(ChatRowPass::statement(own, PeriodCalendar("UTC").calendarYear(2020)));
    for (const auto& sql : statements) {
        const std::vector<std::string> plan = planOf(db, sql);
        ASSERT_FALSE(plan.empty());
        for (const auto& line : plan) {
            EXPECT_EQ(line.find("SCAN"), std::string::npos) << sql << "\n" << line;
            EXPECT_EQ(line.find("CORRELATED"), std::string::npos) << sql << "\n" << line;
        }
        if (!fromTheChat)
            continue;
        EXPECT_NE(plan[0].find("SEARCH cmj"), std::string::npos) << sql << "\n" << plan[0];
        for (const auto& line : plan) {
            if (line.starts_with("SEARCH m ") || line.starts_with("SEARCH r ") ||
                line.starts_with("SEARCH h ")) {
                EXPECT_NE(line.find("INTEGER PRIMARY KEY (rowid=?)"), std::string::npos)
                    << sql << "\n"
                    << line;
            }
        }
    }
}

TEST(QueryPlans, EveryStatementSeeksByChatThenRowidWithAndWithoutStatistics) {
    testing::TempDir dir;
    const auto path = dir.path() / "chat.db";
    history::HistoryOptions options;
    options.messageCount = 4000;
    history::generateHistory(path, options);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    {
        SCOPED_TRACE("as generated");
        expectSeeksOnly(db, true);
    }
    ASSERT_EQ(sqlite3_exec(db, "ANALYZE;", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        // Statistics may make SQLite start from the partial index of reactions.
        SCOPED_TRACE("after ANALYZE");
        expectSeeksOnly(db, false);
    }
    sqlite3_close(db);
}

}  // namespace
}  // namespace vibeloom

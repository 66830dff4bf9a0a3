/*
 * Checks a list of tables against the database's own schema in two passes, first what kind of
 * object each name stands for, then what columns it has. Both passes build one schema query per
 * table and hand it to firstProblem with a visitor that words the problem; the first one found
 * ends the whole check.
 */
#include "sqlite/table_trust.h"

namespace vibeloom::inline sqlite {
namespace {

// Steps one schema statement, visiting each row; returns the visitor's first
// problem. Preparing and stepping throw as Statement does.
template <typename Visit>
std::optional<std::string> firstProblem(const Connection& connection, const std::string& sql,
                                        ErrorCode onFailure, Visit visit) {
    Statement statement = Statement::prepare(connection, sql, onFailure);
    while (statement.step()) {
        // Returning mid-query is fine: the Statement's destructor finalizes it, so no read stays
        // open on the connection.
        if (std::optional<std::string> problem = visit(statement))
            return problem;
    }
    return std::nullopt;
}

// SQLite matches table names without regard to ASCII case, and so does this.
std::optional<std::string> kindProblem(const Connection& connection, const std::string& table,
                                       ErrorCode onFailure) {
    // The name is pasted into a quoted literal, so it must not contain a single quote. No matching
    // row means no problem, which is how an absent table passes.
    const std::string sql =
        "SELECT type, sql FROM sqlite_master WHERE name = '" + table + "' COLLATE NOCASE";
    return firstProblem(connection, sql, onFailure,
                        [&](const Statement& row) -> std::optional<std::string> {
                            // Every entry of that name is visited, so a view or trigger called
                            // "message" is refused even beside a real table "message".
                            if (row.columnText(0) != "table")
                                return table + " is not a table";
                            const std::string definition = row.columnText(1);
                            // SQLite lists virtual tables with type "table" too, so their
                            // definition has to tell them apart; 14 is the length of "CREATE
                            // VIRTUAL".
                            if (sqlite3_strnicmp(definition.c_str(), "CREATE VIRTUAL", 14) == 0)
                                return table + " is a virtual table";
                            return std::nullopt;
                        });
}

// table_xinfo's "hidden": 1 hidden, 2 generated on read, 3 generated and stored.
std::optional<std::string> columnProblem(const Connection& connection, const std::string& table,
                                         ErrorCode onFailure) {
    const std::string sql = "PRAGMA table_xinfo('" + table + "')";
    return firstProblem(connection, sql, onFailure,
                        [&](const Statement& row) -> std::optional<std::string> {
                            // Column 6 is "hidden" and column 1 the name. The plainer table_info
                            // would leave hidden and generated columns out of its rows.
                            const int hidden = row.columnInt(6);
                            if (hidden == 0)
                                return std::nullopt;
                            return table + "." + row.columnText(1) +
                                   (hidden == 1 ? " is a hidden column" : " is a generated column");
                        });
}

}  // namespace

std::optional<std::string> untrustedTableProblem(const Connection& connection,
                                                 std::initializer_list<const char*> tables,
                                                 ErrorCode onFailure) {
    for (const char* table : tables) {
        if (auto problem = kindProblem(connection, table, onFailure))
            return problem;
    }
    // Starts only after every name has passed the kind check, because asking a view or virtual
    // table for its columns makes SQLite resolve its query or connect its module.
    for (const char* table : tables) {
        if (auto problem = columnProblem(connection, table, onFailure))
            return problem;
    }
    return std::nullopt;
}

}  // namespace vibeloom::inline sqlite

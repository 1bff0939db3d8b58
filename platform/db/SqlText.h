#pragma once

#include <string>
#include <string_view>
#include <vector>

// Pure text work on SQL: the T-SQL rewrite for SQLite and statement splitting.
// Both look only at text outside string literals ('...'), quoted names
// ([...], "...", `...`) and comments.
namespace platform::db::sql {

// The SQL function that stands for current_timestamp on SQLite.
inline constexpr const char* kLocalNowFunction = "corvane_now";

// Rewrites T-SQL for SQLite: drops "WITH (NOLOCK)", turns "SELECT TOP(n) ..."
// and "SELECT TOP n ..." into "SELECT ... LIMIT n" (LIMIT at the end of that
// statement or subquery) and current_timestamp into "(corvane_now())".
std::string rewriteForSqlite(std::string_view tsql);

// False when rewriteForSqlite would give the text back unchanged: it names
// none of NOLOCK, TOP and current_timestamp. One pass, no allocation.
bool needsSqliteRewrite(std::string_view tsql);

// The statements of a text, split at ";"; statements of only blanks and
// comments are left out. The ";" is not part of a statement.
std::vector<std::string> splitStatements(std::string_view text);

}  // namespace platform::db::sql

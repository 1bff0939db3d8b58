/*
 * Drives the text functions applied before SQL reaches SQLite. rewriteForSqlite turns T-SQL forms
 * into SQLite ones, needsSqliteRewrite says whether that rewrite would change anything, and
 * splitStatements cuts a batch at semicolons. All three skip quoted literals, bracketed or
 * double-quoted names and both comment forms, even a literal left unclosed.
 */
#include "platform/db/SqlText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sql = platform::db::sql;

namespace {

TEST(DbSqlText, RewritesTSqlForSqlite) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      // WITH (NOLOCK) goes, in any letter case and with any blanks inside.
      {"SELECT * FROM SYSAP WITH (NOLOCK) WHERE [CO] = '01'", "SELECT * FROM SYSAP  WHERE [CO] = '01'"},
      {"select * from t with(  nolock  )", "select * from t "},
      {"SELECT * FROM a WITH (NOLOCK)\r\n JOIN b With ( NoLock ) ON a.x = b.x",
       "SELECT * FROM a \r\n JOIN b  ON a.x = b.x"},
      // TOP moves to a LIMIT at the end of its statement, before any trailing blanks.
      {"SELECT TOP(11) AP, FromDate, ToDate \n FROM SysAP WITH (NOLOCK) \n WHERE [CO] = 01\n ORDER BY [AP] DESC ",
       "SELECT AP, FromDate, ToDate \n FROM SysAP  \n WHERE [CO] = 01\n ORDER BY [AP] DESC LIMIT 11 "},
      {"SELECT TOP 5 * FROM t ;\r\nSELECT * FROM u ;\r\n", "SELECT * FROM t LIMIT 5 ;\r\nSELECT * FROM u ;\r\n"},
      {"select distinct top ( 3 ) a from t -- newest first\n", "select distinct a from t LIMIT 3 -- newest first\n"},
      {"SELECT * FROM t WHERE id IN (SELECT TOP 1 id FROM u ORDER BY id) AND x = 1",
       "SELECT * FROM t WHERE id IN (SELECT id FROM u ORDER BY id LIMIT 1) AND x = 1"},
      {"SELECT TOP(2) a FROM t WHERE b IN (1, 2)", "SELECT a FROM t WHERE b IN (1, 2) LIMIT 2"},
      // Forms without a LIMIT equivalent stay as they are.
      {"SELECT TOP 10 PERCENT a FROM t", "SELECT TOP 10 PERCENT a FROM t"},
      {"SELECT TOP (@n) a FROM t", "SELECT TOP (@n) a FROM t"},
      // current_timestamp becomes the registered clock function.
      {"SELECT current_timestamp as SDate", "SELECT (corvane_now()) as SDate"},
      {"CREATE TABLE t (d TEXT DEFAULT CURRENT_TIMESTAMP)", "CREATE TABLE t (d TEXT DEFAULT (corvane_now()))"},
      {"SELECT my_current_timestamp, current_timestamp2 FROM t",
       "SELECT my_current_timestamp, current_timestamp2 FROM t"},
      // Nothing inside literals, bracketed or quoted names and comments is touched.
      {"SELECT 'SELECT TOP 1 x WITH (NOLOCK) current_timestamp' AS s",
       "SELECT 'SELECT TOP 1 x WITH (NOLOCK) current_timestamp' AS s"},
      {"UPDATE t SET a = 'it''s WITH (NOLOCK)' WHERE b = 1", "UPDATE t SET a = 'it''s WITH (NOLOCK)' WHERE b = 1"},
      {"SELECT [current_timestamp], [a]]WITH (NOLOCK)] FROM t", "SELECT [current_timestamp], [a]]WITH (NOLOCK)] FROM t"},
      {"SELECT \"current_timestamp\" FROM t /* WITH (NOLOCK) */", "SELECT \"current_timestamp\" FROM t /* WITH (NOLOCK) */"},
      {"SELECT a FROM t -- SELECT TOP 1\n", "SELECT a FROM t -- SELECT TOP 1\n"},
      {"INSERT INTO t VALUES ('unclosed WITH (NOLOCK)", "INSERT INTO t VALUES ('unclosed WITH (NOLOCK)"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // Traced: "SELECT TOP 5 * FROM t ;" becomes "SELECT * FROM t LIMIT 5 ;". The LIMIT goes before
    // the statement's ";" and before any trailing blanks or comment, and inside a subquery before
    // its closing ")". Removed hints leave their surrounding blanks, hence the doubled spaces.
    EXPECT_EQ(sql::rewriteForSqlite(c.in), c.out);
    // A text said to need nothing must indeed come back unchanged.
    if (!sql::needsSqliteRewrite(c.in)) {
      EXPECT_STREQ(c.out, c.in);
    }
  }
  // The reverse check: each of these needs a change. The last one needs it only after a doubled
  // quote, a "]]" name and both comment kinds are skipped.
  for (const char* changed : {"select * from t with(nolock)", "SELECT TOP 5 * FROM t", "SELECT current_timestamp",
                              "SELECT 'a''b', [x]]y] /* c */ -- d\n FROM t WITH (NOLOCK)"}) {
    SCOPED_TRACE(changed);
    EXPECT_TRUE(sql::needsSqliteRewrite(changed));
  }
}

TEST(DbSqlText, SplitsStatementsOutsideLiteralsAndComments) {
  struct Case {
    const char* in;
    std::vector<std::string> out;
  } cases[] = {
      {"UPDATE t SET a = 1 ;\r\nUPDATE t SET b = 2 ;\r\n\r\n", {"UPDATE t SET a = 1 ", "\r\nUPDATE t SET b = 2 "}},
      {"INSERT INTO t VALUES ('a;b') ; -- done; really\n", {"INSERT INTO t VALUES ('a;b') "}},
      {"SELECT [x;y] FROM t", {"SELECT [x;y] FROM t"}},
      {"/* ; */ DELETE FROM t;;", {"/* ; */ DELETE FROM t"}},
      {" ; \r\n ; ", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // Each piece loses its ";" and keeps the text before it, including the "\r\n" that followed
    // the previous ";". Pieces holding only blanks or a comment are dropped, so " ; \r\n ; " gives
    // none.
    EXPECT_EQ(sql::splitStatements(c.in), c.out);
  }
}

}  // namespace

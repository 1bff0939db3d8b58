/*
 * Reads connection strings through platform::db: planOpen turns a string into an OpenPlan with a
 * backend kind and the target to open, or throws DbError with a readable message. Connection
 * reports the host, database and identity taken from the same text. Each test walks a table of
 * cases under SCOPED_TRACE, so a failure names its input. Keys match in any letter case.
 */
#include "platform/db/ConnectionString.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/db/Database.h"

namespace db = platform::db;
using db::OpenPlan;

namespace {

TEST(DbConnectionString, PlansTheBackendForEachKindOfString) {
  // One row holds the input, the ODBC driver name handed to planOpen, and the expected kind and
  // target. For Odbc the target is a whole ODBC string, and for Sqlite it is a file path.
  struct Case {
    const char* in;
    const char* driver;
    OpenPlan::Kind kind;
    const char* target;
  } cases[] = {
      // SQLite: Initial Catalog below the Data Source folder unless absolute.
      {"Provider=SQLite;Persist Security Info=True;User ID=;Password=;Initial Catalog=store.db;Keep Alive=Yes;"
       "Connection Timeout=60;Command Timeout=0;Data Source=/data/stores;",
       "FreeTDS", OpenPlan::Kind::Sqlite, "/data/stores/store.db"},
      {"provider=sqlite;initial catalog=/abs/x.db;data source=/ignored;", "FreeTDS", OpenPlan::Kind::Sqlite,
       "/abs/x.db"},
      {"Provider=SQLite;Initial Catalog=x.db;Data Source=/d/;", "FreeTDS", OpenPlan::Kind::Sqlite, "/d/x.db"},
      {"Provider=SQLite;Initial Catalog=x.db;", "FreeTDS", OpenPlan::Kind::Sqlite, "x.db"},
      // SQL Server providers go to the configured ODBC driver with its own keys.
      {"Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Password=p;Initial Catalog=Store01;"
       "Keep Alive=Yes;Connection Timeout=60;Command Timeout=0;Data Source=SRV01\\SQL2019;",
       "FreeTDS", OpenPlan::Kind::Odbc,
       "Driver={FreeTDS};Server=SRV01\\SQL2019;Database=Store01;UID=sa;PWD=p;ClientCharset=UTF-8;"},
      {"Provider=MSOLEDBSQL;Persist Security Info=True;User ID=sa;Password=;Initial Catalog=C;Keep Alive=Yes;"
       "Connection Timeout=60;Command Timeout=0;Data Source=h;Encrypt=Optional;",
       "FreeTDS", OpenPlan::Kind::Odbc, "Driver={FreeTDS};Server=h;Database=C;UID=sa;PWD=;ClientCharset=UTF-8;"},
      {"Provider=sqlncli11;User ID=u;Password=x;Initial Catalog=C;Data Source=h;", "FreeTDS", OpenPlan::Kind::Odbc,
       "Driver={FreeTDS};Server=h;Database=C;UID=u;PWD=x;ClientCharset=UTF-8;"},
      {"Provider=SQLNCLI10.1;User ID=u;Password=x;Initial Catalog=C;Data Source=h;", "FreeTDS",
       OpenPlan::Kind::Odbc, "Driver={FreeTDS};Server=h;Database=C;UID=u;PWD=x;ClientCharset=UTF-8;"},
      // The kind without a provider is SQL Server too.
      {"Data Source=db1;Initial Catalog=Common;User ID=u;Password=;Encrypt=Optional;", "FreeTDS",
       OpenPlan::Kind::Odbc, "Driver={FreeTDS};Server=db1;Database=Common;UID=u;PWD=;ClientCharset=UTF-8;"},
      {"Data Source=db1;Initial Catalog=Common;User ID=u;Password=;Encrypt=Optional;",
       "ODBC Driver 18 for SQL Server", OpenPlan::Kind::Odbc,
       "Driver={ODBC Driver 18 for SQL Server};Server=db1;Database=Common;UID=u;PWD=;Encrypt=Optional;"},
      // Unquoted values keep their "=" and a ";" that starts no item, and are braced for ODBC.
      {"Provider=SQLOLEDB;User ID=sa;Password=a=1;b};Initial Catalog=C;Data Source=h;", "FreeTDS",
       OpenPlan::Kind::Odbc, "Driver={FreeTDS};Server=h;Database=C;UID=sa;PWD={a=1;b}}};ClientCharset=UTF-8;"},
      // Driver strings go as they are; Initial Catalog becomes Database.
      {"Driver={ODBC Driver 18 for SQL Server};Uid=u;Pwd=p;Trusted_Connection=No;Initial Catalog=Store01;"
       "Keep Alive=Yes;Connection Timeout=60;Server=h;Encrypt=Optional;",
       "FreeTDS", OpenPlan::Kind::Odbc,
       "Driver={ODBC Driver 18 for SQL Server};Uid=u;Pwd=p;Trusted_Connection=No;Database=Store01;"
       "Keep Alive=Yes;Connection Timeout=60;Server=h;Encrypt=Optional;"},
      {"Driver={SQLite3};Database=/tmp/x.db;", "FreeTDS", OpenPlan::Kind::Odbc, "Driver={SQLite3};Database=/tmp/x.db;"},
  };
  // Traced: "Initial Catalog=x.db;Data Source=/d/;" gives /d/x.db with a single slash. A catalog
  // that starts with / skips the folder, and with no Data Source the catalog stays as written. The
  // password "a=1;b}" is rebuilt because the item "b}" has no "=" and so joins the value before
  // it. Its "}" is doubled inside the braces.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // The driver argument is used only for provider strings. With FreeTDS the target adds
    // ClientCharset=UTF-8 and drops Encrypt, while the other driver keeps Encrypt=Optional.
    const OpenPlan plan = db::planOpen(c.in, c.driver);
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.target, c.target);
  }
}

// The whole what() text must match. An unknown or blank Provider, MSDASQL.1 included, is named in
// quotes. A string of only blanks counts as empty. A SQLite provider without Initial Catalog is
// refused rather than opening the Data Source folder.
TEST(DbConnectionString, RefusesWhatItCannotOpenWithAClearText) {
  struct Case {
    const char* in;
    const char* message;
  } cases[] = {
      {"Provider=XYZ;Data Source=h;", "Provider 'XYZ' is not supported"},
      {"Provider=MSDASQL.1;Data Source=h;", "Provider 'MSDASQL.1' is not supported"},
      {"Provider=;Persist Security Info=True;User ID=;", "Provider '' is not supported"},
      {"  ", "The connection string is empty"},
      {"Provider=SQLite;Data Source=/d;", "Provider 'SQLite' needs the database file in Initial Catalog"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    try {
      db::planOpen(c.in, "FreeTDS");
      // Reached only when planOpen returned normally, so the case is marked failed.
      ADD_FAILURE() << "no error";
    } catch (const db::DbError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// host() and database() give the values as the string names them, not the planned target. The
// SQLite case reports the folder and the bare s.db. A Driver string is read through the lowercase
// server key with its ",1433" port kept. An empty string yields two empty texts without throwing.
TEST(DbConnectionString, HostAndDatabaseAsTheStringNamesThem) {
  struct Case {
    const char* in;
    const char* host;
    const char* database;
  } cases[] = {
      {"Provider=SQLOLEDB.1;User ID=sa;Password=p;Initial Catalog=Store01;Data Source=SRV01\\SQL2019;",
       "SRV01\\SQL2019", "Store01"},
      {"Driver={ODBC Driver 18 for SQL Server};Uid=u;Initial Catalog=Store01;server=h,1433;", "h,1433", "Store01"},
      {"Driver={SQLite3};Database=/tmp/x.db;", "", "/tmp/x.db"},
      {"Provider=SQLite;Initial Catalog=s.db;Data Source=/data;", "/data", "s.db"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // A fresh Connection for each case, so nothing parsed from the previous string carries over.
    db::Connection connection;
    connection.setConnectionString(c.in);
    EXPECT_EQ(connection.host(), c.host);
    EXPECT_EQ(connection.database(), c.database);
  }
}

// Strings that open one database name it alike; strings that open another do not.
TEST(DbConnectionString, IdentityNamesTheDatabaseHoweverItIsSpelled) {
  // a and b are two strings, and same says whether their identity() texts must be equal.
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Provider=SQLOLEDB.1;User ID=sa;Password=p;Initial Catalog=Store01;Data Source=SRV01\\SQL2019;",
       "Provider=MSOLEDBSQL;User ID=other;Password=q;Initial Catalog=STORE01;Data Source=srv01\\sql2019\\;", true},
      {"Provider=SQLOLEDB;Initial Catalog=Store01;Data Source=h;",
       "Driver={ODBC Driver 18 for SQL Server};Database=store01/;Server=H;", true},
      {"Provider=SQLOLEDB;Initial Catalog=Store01;Data Source=h;",
       "Provider=SQLOLEDB;Initial Catalog=Store02;Data Source=h;", false},
      {"Provider=SQLOLEDB;Initial Catalog=Store01;Data Source=h1;",
       "Provider=SQLOLEDB;Initial Catalog=Store01;Data Source=h2;", false},
      {"Provider=SQLite;Initial Catalog=s.db;Data Source=/no/such/folder/;",
       "Provider=SQLite;Initial Catalog=/no//such/folder/s.db;", true},
      // A file's name is not folded: S.db is another file.
      {"Provider=SQLite;Initial Catalog=s.db;Data Source=/no/such;",
       "Provider=SQLite;Initial Catalog=S.db;Data Source=/no/such;", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    db::Connection a;
    db::Connection b;
    a.setConnectionString(c.a);
    b.setConnectionString(c.b);
    EXPECT_EQ(a.identity() == b.identity(), c.same) << a.identity() << " | " << b.identity();
  }
}

}  // namespace

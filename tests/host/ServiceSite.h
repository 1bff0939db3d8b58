#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/system/Text.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LoginSeed.h"
#include "tests/support/StoreSeed.h"
#include "tests/support/TestSupport.h"

// A machine set up for the service: a drive root (CORVANE_DRIVE_C) with the
// machine configuration file, the common database with the service
// definitions, and store databases that the service user can log in to,
// each with its platform settings and pending rewards triggers.
namespace hosttest {

// A value as an SQL string literal.
inline std::string literal(const std::string& value) { return platform::text::quoted(value); }

struct TriggerRow {
  std::string docNo, status, returnMsg, request, processUser;
};

class ServiceSite {
 public:
  explicit ServiceSite(std::string today = "2025/02/16") : today_(std::move(today)) {
    root_ = dir_.path() + "drive_c";
    std::filesystem::create_directories(root_ + "/Program Files/Common Files/Microsoft Shared/MSHelp16");
    setenv("CORVANE_DRIVE_C", root_.c_str(), 1);
    writeConfig("common.db");
    testsupport::createDatabase(dir_.path(), "common.db", "common");
    testsupport::seedParamDefinitions(commonPath());
  }
  ~ServiceSite() { unsetenv("CORVANE_DRIVE_C"); }
  ServiceSite(const ServiceSite&) = delete;
  ServiceSite& operator=(const ServiceSite&) = delete;

  const std::string& folder() const { return dir_.path(); }
  const std::string& root() const { return root_; }
  std::string commonPath() const { return dir_.path() + "common.db"; }
  std::string configPath() const {
    return root_ + "/Program Files/Common Files/Microsoft Shared/MSHelp16/MSHelp16.cnf";
  }

  // The [Common] section names an SQLite file in the site's folder.
  void writeConfig(const std::string& commonFile) {
    std::ofstream(configPath()) << "[Common]\nConnector=SQLite\nHost=" << dir_.path() << "\nDBName=" << commonFile
                                << "\nUser=sa\nPswd=secret\n";
  }

  // The version record of program pgmName (replacing any earlier one).
  void recordVersion(const std::string& pgmName, const std::string& version,
                     const std::string& description = "Rewards Upload") {
    common("DELETE FROM vcVersions WHERE PgmName = " + literal(pgmName) + ";" +
           "INSERT INTO vcVersions (PgmName, Version, Description) VALUES (" + literal(pgmName) + ", " +
           literal(version) + ", " + literal(description) + ");");
  }

  // One service of category and server "OTSVR" for a store database in the
  // site's folder (or in `host`, when given).
  void addService(const std::string& co, const std::string& branch, const std::string& database, int interval,
                  const std::string& displayName, const std::string& svrName = "OTSVR", const std::string& host = "") {
    common(
        "INSERT INTO vcServices (Suite, SvrCatCode, SvrName, DefCO, DefBranch, LocDBHost, LocDBDBase, LocDBUser, "
        "LocDBPswd, LocDBConnector, RunInterval0) VALUES ('CORVANE', 'OTSVR', " +
        literal(svrName) + ", " + literal(co) + ", " + literal(branch) + ", " +
        literal(host.empty() ? dir_.path() : host) + ", " + literal(database) + ", 'svc', 'pw', 'SQLite', " +
        std::to_string(interval) + ");");
    if (!displayName.empty()) {
      common("INSERT INTO vcSettings (DefCo, DefBranch, SvrCatCode, DisplayName) VALUES (" + literal(co) + ", " +
             literal(branch) + ", 'OTSVR', " + literal(displayName) + ");");
    }
  }

  // A store database the service user can log in to, with the platform at
  // baseURL and `documents` pending cash sales; returns its file name.
  std::string addStore(const std::string& co, const std::string& branch, const std::string& baseURL,
                       int documents) {
    const std::string name = "store-" + co + "-" + branch + ".db";
    testsupport::createDatabase(dir_.path(), name, "store");
    testsupport::LoginStore login;
    login.co = co;
    login.branch = branch;
    login.today = today_;
    testsupport::seedLoginStore(dir_.path() + name, login);
    const std::pair<int, std::string> settings[] = {
        {211, baseURL}, {212, "orv-user"}, {213, "orv-pass"}, {214, "POS"}, {215, "PARTNER01"}};
    for (const auto& [number, value] : settings) {
      testsupport::seedParameter(dir_.path() + name, co, branch, "SYS", number, value);
    }
    testsupport::StoreSeed seed(dir_.path() + name);
    for (int i = 1; i <= documents; ++i) seed.document(sale(co, branch, "INV" + branch + "-" + std::to_string(i)));
    seed.write();
    return name;
  }

  // A one-line cash sale of 10.00.
  testsupport::SeedDocument sale(const std::string& co, const std::string& branch, const std::string& docNo) const {
    testsupport::SeedLine bread{.stockCode = "BREAD", .barcode = "6001001", .description = "Bread", .deptCode = "BAK"};
    bread.lineTotalIncl = 10;
    bread.lineVAT = 1.3;
    return testsupport::SeedDocument{.co = co, .branch = branch, .docNo = docNo, .createDate = today_,
                                     .tranDate = today_, .totalIncl = 10, .totalVAT = 1.3, .cash = 10,
                                     .lines = {bread}};
  }

  void common(const std::string& sql) { testsupport::runSql(commonPath(), sql); }

  std::vector<std::vector<platform::db::Value>> select(const std::string& database, const std::string& sql) const {
    platform::db::Connection c;
    c.setConnectionString("Provider=SQLite;Initial Catalog=" + database + ";Data Source=" + dir_.path() + ";");
    c.open();
    return c.select(sql).rows;
  }

  std::vector<TriggerRow> triggers(const std::string& database) const {
    std::vector<TriggerRow> out;
    for (const auto& r :
         select(database, "SELECT DocNo, Status, ReturnMsg, APIRequest, ProcessUser FROM SvrTrig ORDER BY RecID")) {
      out.push_back({r[0].text, r[1].text, r[2].text, r[3].text, r[4].text});
    }
    return out;
  }

  // The statuses of a store's trigger rows, in order.
  std::vector<std::string> statuses(const std::string& database) const {
    std::vector<std::string> out;
    for (const auto& row : triggers(database)) out.push_back(row.status);
    return out;
  }

 private:
  testsupport::TempDir dir_;
  std::string today_;
  std::string root_;
};

}  // namespace hosttest

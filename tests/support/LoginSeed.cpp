/*
 * Writes the rows a login needs into a store database and parameter definitions into a common
 * database. Each set of INSERT statements is built as text, with values quoted by literal, and run
 * as one batch through runSql. seedLoginStore adds a user whose password is its user code, along
 * with the user's group, company link, company and branch. It also adds three accounting periods
 * around the month of today, a bank, and two parameters, one of which names that bank.
 */
#include "tests/support/LoginSeed.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "platform/system/Text.h"
#include "tests/support/Fixtures.h"

namespace testsupport {
namespace {

// value as an SQL string literal.
std::string literal(const std::string& value) { return platform::text::quoted(value); }

namespace chr = std::chrono;

// Formats the date as a four-digit year, then a two-digit month and day, separated by slashes.
std::string text(chr::year_month_day date) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d/%02u/%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return buffer;
}

// Rejects text that is not three slash-separated numbers or not a real calendar day, such as month
// 13. Only the year and month are kept.
chr::year_month readMonth(const std::string& today) {
  int y = 0;
  unsigned m = 0;
  unsigned d = 0;
  if (std::sscanf(today.c_str(), "%d/%u/%u", &y, &m, &d) != 3 ||
      !chr::year_month_day(chr::year(y), chr::month(m), chr::day(d)).ok()) {
    throw std::invalid_argument("not a yyyy/mm/dd date: " + today);
  }
  return chr::year(y) / chr::month(m);
}

// A period from the first to the last day of month.
std::string periodRow(const std::string& co, int ap, chr::year_month month, const char* open) {
  // month / chr::last gives the month's real last day, including leap Februaries.
  const chr::year_month_day first = month / chr::day(1);
  const chr::year_month_day last = month / chr::last;
  return "INSERT INTO SYSAP (CO, AP, FromDate, ToDate, APOpen, APActive) VALUES (" + literal(co) + ", " +
         std::to_string(ap) + ", " + literal(text(first)) + ", " + literal(text(last)) + ", " + literal(open) + ", " +
         literal(open) + ");\n";
}

std::string parameterRow(const std::string& co, const std::string& branch, const std::string& modCode, int paramNo,
                         const std::string& value, const std::string& name) {
  // UserCode is always the empty string, so every parameter row seeded here is not tied to a user.
  return "INSERT INTO SYSParameter (CO, Branch, ModCode, UserCode, ParamNo, ParamName, ParamValue) VALUES (" +
         literal(co) + ", " + literal(branch) + ", " + literal(modCode) + ", '', " + std::to_string(paramNo) + ", " +
         literal(name) + ", " + literal(value) + ");\n";
}

}  // namespace

void seedLoginStore(const std::string& storePath, const LoginStore& s) {
  const chr::year_month month = readMonth(s.today);
  std::string sql;
  sql += "INSERT INTO SysUser (UserCode, UserGroup, UserPswd, Status, UserName, DefCO, DefBranch) VALUES (" +
         literal(s.user) + ", " + literal(s.userGroup) + ", " + literal(s.user) + ", 'A', 'Service User', " +
         literal(s.co) + ", " + literal(s.branch) + ");\n";
  sql += "INSERT INTO SysUserGroup (CO, UserGroup, GroupName) VALUES (" + literal(s.co) + ", " + literal(s.userGroup) +
         ", 'Service users');\n";
  sql += "INSERT INTO SysUserComp (UserCode, CO, Branch) VALUES (" + literal(s.user) + ", " + literal(s.co) + ", " +
         literal(s.branch) + ");\n";
  sql += "INSERT INTO SysCompany (CO, COName) VALUES (" + literal(s.co) + ", " + literal("Company " + s.co) + ");\n";
  sql += "INSERT INTO SysBranch (CO, Branch, BRName) VALUES (" + literal(s.co) + ", " + literal(s.branch) + ", " +
         literal("Branch " + s.branch) + ");\n";
  // Periods 1, 2 and 3 cover the previous, current and next month; the first two are open ('Y')
  // and the next is not. year_month arithmetic rolls over year ends.
  sql += periodRow(s.co, 1, month - chr::months(1), "Y");
  sql += periodRow(s.co, 2, month, "Y");
  sql += periodRow(s.co, 3, month + chr::months(1), "N");
  sql += "INSERT INTO GLGBankMaster (CO, BankCode, BankName, BranchCode, BankAccNo) VALUES (" + literal(s.co) + ", " +
         literal(s.bankCode) + ", 'Store Bank', '250655', '62000000001');\n";
  sql += parameterRow(s.co, "", "", 40, "2", "Cost Decimals");
  // Parameter 69 names the bank inserted above, and parameter 40 sets cost decimals to 2, both
  // with empty branch and module.
  sql += parameterRow(s.co, "", "", 69, s.bankCode, "Default Bank");
  // All the login rows go in one runSql call, and so in one transaction.
  runSql(storePath, sql);
}

void seedLoginStore(const std::string& storePath, const std::string& co, const std::string& branch,
                    const std::string& today, const std::string& user) {
  // The fields not set here, such as userGroup and bankCode, keep LoginStore's own defaults.
  LoginStore store;
  store.co = co;
  store.branch = branch;
  store.today = today;
  store.user = user;
  seedLoginStore(storePath, store);
}

void seedParameter(const std::string& storePath, const std::string& co, const std::string& branch,
                   const std::string& modCode, int paramNo, const std::string& value, const std::string& name) {
  runSql(storePath, parameterRow(co, branch, modCode, paramNo, value, name));
}

// Each definition is inserted under the given suite in one batch. Type "C" rows carry an empty
// module code, and "M" rows name their module.
void seedParamDefinitions(const std::string& commonPath, const std::string& suite) {
  struct Definition {
    const char* type;
    const char* modCode;
    int number;
    const char* name;
    const char* value;
  } const definitions[] = {
      {"C", "", 40, "Cost Decimals", "2"},
      {"C", "", 69, "Default Bank", ""},
      {"C", "", 76, "Default Cash Account", "CASH"},
      {"M", "GLG", 28, "Sub Accounts", "N"},
      {"M", "GLG", 29, "Account Length", "4"},
      {"M", "GLG", 30, "Sub Account Length", "0"},
      {"M", "SYS", 211, "Rewards Base URL", ""},
      {"M", "SYS", 212, "Rewards User Name", ""},
      {"M", "SYS", 213, "Rewards Password", ""},
      {"M", "SYS", 214, "Rewards Platform Type", ""},
      {"M", "SYS", 215, "Rewards Partner Number", ""},
  };
  std::string sql;
  for (const auto& d : definitions) {
    sql += "INSERT INTO vcSysParmControl (Suite, ParmType, ModCode, ParmNo, ParmName, DefaultValue) VALUES (" +
           literal(suite) + ", " + literal(d.type) + ", " + literal(d.modCode) + ", " + std::to_string(d.number) +
           ", " + literal(d.name) + ", " + literal(d.value) + ");\n";
  }
  runSql(commonPath, sql);
}

}  // namespace testsupport

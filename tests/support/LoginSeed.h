#pragma once

#include <string>

// Rows that let the service user log in to a store database made by
// createDatabase(dir, name, "store"), and the parameter definitions of a
// common database made by createDatabase(dir, name, "common").
namespace testsupport {

// The store of one company and branch that `user` may log in to on `today`.
struct LoginStore {
  std::string co = "01";
  std::string branch = "001";
  std::string user = "PELDRA";  // its password is the same code
  std::string userGroup = "ADMIN";
  std::string today = "2025/02/16";  // yyyy/mm/dd
  std::string bankCode = "B01";      // company parameter 69
};

// Writes the user (status "A", an empty default printer, default company
// and branch those of the store), its group and company access, the company,
// the branch, three accounting periods of the company (1: the month before today's,
// open and active; 2: today's month, open and active; 3: the month after,
// closed), the default bank and the company values "CO" 40 = "2" and
// "CO" 69 = bankCode.
void seedLoginStore(const std::string& storePath, const LoginStore& store = {});
void seedLoginStore(const std::string& storePath, const std::string& co, const std::string& branch,
                    const std::string& today = "2025/02/16", const std::string& user = "PELDRA");

// A value row of SYSParameter with an empty UserCode: modCode "" and branch ""
// for a company value, modCode "" for a branch value, else a module value.
void seedParameter(const std::string& storePath, const std::string& co, const std::string& branch,
                   const std::string& modCode, int paramNo, const std::string& value, const std::string& name = "");

// Definitions of suite `suite` for the parameters the service reads:
// "C" 40 (default "2"), 69 (""), 76 ("CASH"); "M" GLG 28 ("N"), 29 ("4"),
// 30 ("0"); "M" SYS 211 to 215 (empty defaults).
void seedParamDefinitions(const std::string& commonPath, const std::string& suite = "CORVANE");

}  // namespace testsupport

/*
 * Logs the service user in without a window, step by step, and fills the suite's user, company,
 * branch, period and setting globals. sli_ServerLogIn runs the steps in a fixed order joined by
 * &&, so the first false ends the chain, and each step reads globals that earlier steps set:
 * sli_VerifyUser sets gUserCode, gUserGroup and the user defaults, and sli_VerifyUserCompany sets
 * gCO and gBranch for every later step. The steps share the query objects of gData (vQuery1,
 * vQuery3, vQuery4, vLoadQuery1), so each step closes and clears a query before writing new SQL. A
 * failure is told in one of three ways: a text in gErrorMsg, a dialog from sfg_ErrorDlg for a
 * database error, or a message box for a wrong password or inactive user.
 */
#include "foundation/SysServiceLogIn.h"

#include <cstdint>
#include <exception>

#include "foundation/DataCMN.h"
#include "foundation/DataCRV.h"
#include "foundation/DataTIL.h"
#include "foundation/SysFuncCorvane.h"
#include "foundation/SysFuncGlobal.h"
#include "foundation/SysLoadData.h"
#include "foundation/SysLoadParams.h"
#include "platform/system/Errors.h"
#include "platform/system/Text.h"
#include "platform/ui/Presenter.h"

// The definitions of the texts declared in SysServiceLogIn.h; they are not the inline texts of the
// same names in namespace SysLogIn.
std::string sli_DBDefCO;
std::string sli_DBDefBranch;
std::string sli_DBDisplayName;
std::string sli_UserCode;
std::string sli_UserPswd;
std::string sli_UDefCO;
std::string sli_UDefBranch;

namespace {

// value as an SQL string literal.
std::string literal(const std::string& value) { return platform::text::quoted(value); }

using platform::db::Query;
using platform::text::trim;

// Program name passed to every error dialog of this file.
constexpr const char* kProgram = "SysLogIn";

// The queries are shared between the steps; closing and clearing first stops the next addSQL from
// adding to the previous statement.
void prepare(Query& query) {
  query.close();
  query.clearSQL();
}

std::string textOf(const Query& query, const char* column) { return query.fieldByName(column).asString(); }

double numberOf(const Query& query, const char* column) { return query.fieldByName(column).asFloat(); }

// The dialog text is the step's message, a carriage return, then the platform's text for the
// exception.
void report(const char* errorNo, const std::string& message, const std::exception& e, const char* routine) {
  sfg_ErrorDlg(errorNo, message + "\r" + platform::errorText(e), kProgram, routine);
}

// Used for the password and status checks; gErrorMsg stays empty in these cases, as it was cleared
// at the start of the log-in.
void logInMessage(const std::string& text) {
  platform::ui::presenter().showMessageBox("Corvane Log-in Process", text, platform::ui::MessageKind::Error);
}

// Copies the user record on query into the user globals, in the suite's order.
void copyUser(const Query& user) {
  gUserCode = textOf(user, "UserCode");
  // The log-in code is the same text as the user code.
  gUserLogInCode = textOf(user, "UserCode");
  gUserPswd = textOf(user, "UserPswd");
  gUserName = textOf(user, "UserName");
  sli_UDefCO = textOf(user, "DefCO");
  sli_UDefBranch = textOf(user, "DefBranch");
  gDefWH = textOf(user, "DefWH");
  gDefSalesRep = textOf(user, "DefSalesRep");
  gDefAccount = textOf(user, "DefAccount");
  gDefTillNo = textOf(user, "DefTillNo");
  gUseSession = textOf(user, "UseSession");
  gSupervisor = textOf(user, "Supervisor");
  gSuperCardNo = textOf(user, "SuperCardNo");
  gAllowCash = textOf(user, "AllowCash");
  gAllowCheques = textOf(user, "AllowCheques");
  gAllowCreditCards = textOf(user, "AllowCreditCards");
  gAllowVouchers = textOf(user, "AllowVouchers");
  gAllowTransfers = textOf(user, "AllowTransfers");
  gAllowTenderTypes1 = textOf(user, "AllowTenderType1");
  gAllowTenderTypes2 = textOf(user, "AllowTenderType2");
  gAllowTenderTypes3 = textOf(user, "AllowTenderType3");
  gAllowTenderTypes4 = textOf(user, "AllowTenderType4");
  gTenderType1 = textOf(user, "TenderType1");
  gTenderType2 = textOf(user, "TenderType2");
  gTenderType3 = textOf(user, "TenderType3");
  gTenderType4 = textOf(user, "TenderType4");
  gLimitCash = numberOf(user, "LimitCash");
  gLimitCreditCards = numberOf(user, "LimitCreditCards");
  gLimitVouchers = numberOf(user, "LimitVouchers");
  gLimitTransfers = numberOf(user, "LimitTransfers");
  gLimitTenderType1 = numberOf(user, "LimitTenderType1");
  gLimitTenderType2 = numberOf(user, "LimitTenderType2");
  gLimitTenderType3 = numberOf(user, "LimitTenderType3");
  gLimitTenderType4 = numberOf(user, "LimitTenderType4");
  gTenderForm1 = textOf(user, "TenderForm1");
  gTenderForm2 = textOf(user, "TenderForm2");
  gTenderForm3 = textOf(user, "TenderForm3");
  gTenderForm4 = textOf(user, "TenderForm4");
  gAllowViewCost = textOf(user, "AllowViewCost");
  gAllowViewProfit = textOf(user, "AllowViewProfit");
  gDefaultPrinter = textOf(user, "DefaultPrinter");
  // An empty printer is replaced by a fixed default, so gDefaultPrinter is never empty after the
  // copy.
  if (gDefaultPrinter.empty()) gDefaultPrinter = "Generic / Text Only";
}

}  // namespace

bool sli_ServerLogIn() {
  gErrorMsg.clear();
  sli_UserCode = gUserCode;
  // Both come from gUserCode, so the password check in sli_VerifyUser compares the stored password
  // with the user code.
  sli_UserPswd = gUserCode;
  // Cleared so a run that fails before copyUser does not keep the previous user's defaults.
  sli_UDefCO.clear();
  sli_UDefBranch.clear();

  // Order matters: each step uses globals set by the steps before it, and && skips every step
  // after the first false.
  const bool result = sli_VerifyUser() && sli_VerifyUserCompany() && sli_LoadCompany() && sli_LoadBranch() &&
                      sli_GetPeriod() && sli_SharedBranches() && sli_LoadCorvaneSettings();

  // Every shared query is closed, whichever step ended the chain; this runs only when no step
  // raised.
  cData->vcLoadQuery1.close();
  cData->vcQuery1.close();
  cData->vcQuery2.close();
  cData->vcQuery3.close();
  gData->vLoadQuery1.close();
  gData->vQuery1.close();
  gData->vQuery2.close();
  gData->vQuery3.close();
  gData->vQuery4.close();
  tData->tLoadQuery1.close();
  return result;
}

bool sli_VerifyUser() {
  // The user query stays open across the group check, because the password, status and copyUser
  // read its row afterwards; the group therefore needs a different query, vQuery3.
  auto& user = gData->vQuery1;
  prepare(user);
  user.addSQL("SELECT * FROM SysUser WITH (NOLOCK) ");
  user.addSQL(" WHERE [UserCode] = " + literal(sli_UserCode));
  try {
    user.open();
    if (user.isEmpty()) {
      gErrorMsg = "The User Code is INVALID";
      user.close();
      return false;
    }
    user.first();
    // gUserGroup is set here, before the group check; the parameter load reads it later.
    gUserGroup = textOf(user, "UserGroup");
  } catch (const std::exception& e) {
    report("999999", "SQL Error reading Table: SysUser", e, "sli_VerifyUser");
    user.close();
    return false;
  }

  // The group must exist for the store's company, not the user's default one.
  auto& group = gData->vQuery3;
  prepare(group);
  group.addSQL("SELECT * FROM SysUserGroup WITH (NOLOCK) ");
  group.addSQL(" WHERE [CO] = " + literal(sli_DBDefCO));
  group.addSQL(" AND [UserGroup] = " + literal(gUserGroup));
  try {
    group.open();
    if (group.isEmpty()) {
      gErrorMsg = "User Group : [" + sli_DBDefCO + "] " + gUserGroup + " for User : " + sli_UserCode + " WAS NOT FOUND";
      group.close();
      return false;
    }
  } catch (const std::exception& e) {
    report("999999", "SQL Error reading Table: SysUserGroup", e, "sli_VerifyUser");
    group.close();
    return false;
  }

  // From here on an unreadable value of the user record goes to the caller.
  if (trim(textOf(user, "UserPswd")) != trim(sli_UserPswd)) {
    logInMessage("Password is INVALID");
    user.close();
    return false;
  }
  if (textOf(user, "Status") != "A") {
    logInMessage("The User as marked as INACTIVE");
    user.close();
    return false;
  }
  copyUser(user);

  // Cleared first so a user without a cash-office till keeps both empty.
  gCOFTillNo.clear();
  gCOFName.clear();
  // The user query is reused here, since copyUser has already taken every value it needs.
  prepare(user);
  user.addSQL("SELECT * FROM POSCOFTillMst WITH (NOLOCK) ");
  // The till is looked up with the user's own default company and branch, not the store's.
  user.addSQL(" WHERE [CO] = " + literal(sli_UDefCO));
  user.addSQL(" AND [Branch] = " + literal(sli_UDefBranch));
  user.addSQL(" AND [VisUser] = " + literal(gUserCode));
  try {
    user.open();
    if (!user.isEmpty()) {
      user.first();
      gCOFTillNo = textOf(user, "COFTillNo");
      gCOFName = textOf(user, "Name");
    }
  } catch (const std::exception& e) {
    report("999999", "SQL Error on Table: POSCOFTillMst :-", e, "sli_VerifyUser");
    user.close();
    return false;
  }
  user.close();
  group.close();
  return true;
}

bool sli_VerifyUserCompany() {
  auto& query = gData->vLoadQuery1;
  prepare(query);
  // The access row must match the user, the store's company and the store's branch at once.
  query.addSQL("SELECT * FROM SysUserComp WITH (NOLOCK) " + std::string(" WHERE [UserCode] = ") + literal(gUserCode) +
               " AND [CO] = " + literal(sli_DBDefCO) + " AND [Branch] = " + literal(sli_DBDefBranch));
  try {
    query.open();
    if (query.isEmpty()) {
      gErrorMsg = "This User is NOT Allowed Access to :-\rCompany : " + sli_DBDefCO + " - Branch : " + sli_DBDefBranch;
      query.close();
      return false;
    }
    query.first();
    // gCO and gBranch come from the access row, and the combo values are set to the same texts.
    gCO = textOf(query, "CO");
    gBranch = textOf(query, "Branch");
    gCmbCO = gCO;
    gCmbBranch = gBranch;
  } catch (const std::exception& e) {
    report("999999", "SQL Error reading Table: SysUserComp", e, "sli_VerifyUserCompany");
    query.close();
    return false;
  }
  query.close();
  return true;
}

bool sli_LoadCompany() {
  auto& query = gData->vLoadQuery1;
  prepare(query);
  query.addSQL("SELECT * FROM SysCompany WITH (NOLOCK) ");
  // Keyed by gCO from sli_VerifyUserCompany, so that step must run first.
  query.addSQL(" WHERE [CO] = " + literal(gCO));
  try {
    query.open();
    if (query.isEmpty()) {
      gErrorMsg = "Company Data NOT FOUND for Company: " + gCO;
      query.close();
      return false;
    }
    query.first();
    gCO = textOf(query, "CO");
    gCOName = textOf(query, "COName");
    gCOBusAdd1 = textOf(query, "COBusAddress1");
    gCOBusAdd2 = textOf(query, "COBusAddress2");
    gCOBusAdd3 = textOf(query, "COBusAddress3");
    gCOBusAdd4 = textOf(query, "COBusAddress4");
    gCOPostAdd1 = textOf(query, "COPostAddress1");
    gCOPostAdd2 = textOf(query, "COPostAddress2");
    gCOPostAdd3 = textOf(query, "COPostAddress3");
    gCOPostAdd4 = textOf(query, "COPostAddress4");
    gCOPhone = textOf(query, "COPhone");
    gCOFax = textOf(query, "COFax");
    gCOEMail = textOf(query, "COEMail");
    gCORegNo = textOf(query, "CORegNo");
    gCOVatNo = textOf(query, "COVatNo");
    gCOWebSite = textOf(query, "COWebSite");
  } catch (const std::exception& e) {
    report("999999", "SQL Error on Table: SysCompany:", e, "sli_LoadCompany");
    query.close();
    return false;
  }
  query.close();
  return true;
}

bool sli_LoadBranch() {
  auto& query = gData->vLoadQuery1;
  prepare(query);
  query.addSQL("SELECT * FROM SysBranch WITH (NOLOCK) ");
  query.addSQL(" WHERE [CO] = " + literal(gCO));
  // Keyed by gCO and gBranch from sli_VerifyUserCompany.
  query.addSQL(" AND [Branch] = " + literal(gBranch));
  try {
    query.open();
    if (query.isEmpty()) {
      gErrorMsg = "Branch Data NOT FOUND for Branch : [" + gCO + "] - " + gBranch;
      query.close();
      return false;
    }
    query.first();
    gBranch = textOf(query, "Branch");
    gBRName = textOf(query, "BRName");
    gBRBusAdd1 = textOf(query, "BRBusAddress1");
    gBRBusAdd2 = textOf(query, "BRBusAddress2");
    gBRBusAdd3 = textOf(query, "BRBusAddress3");
    gBRBusAdd4 = textOf(query, "BRBusAddress4");
    gBRPostAdd1 = textOf(query, "BRPostAddress1");
    gBRPostAdd2 = textOf(query, "BRPostAddress2");
    gBRPostAdd3 = textOf(query, "BRPostAddress3");
    gBRPostAdd4 = textOf(query, "BRPostAddress4");
    gBRPhone = textOf(query, "BRTel");
    gBRFax = textOf(query, "BRFax");
    gBRWebSite = textOf(query, "BRWebSite");
    gBROnline = textOf(query, "Online");
    gBRType = textOf(query, "BranchType");
    gBRTrading = textOf(query, "TradingBranch");
    gBRCategory = textOf(query, "BranchCategory");
    gBRShortName = textOf(query, "ShortName");
  } catch (const std::exception& e) {
    report("999999", "SQL Error on Table: SysBranch:", e, "sli_LoadBranch");
    query.close();
    return false;
  }
  query.close();
  return true;
}

bool sli_GetPeriod() {
  // A failed date lookup raises to the caller.
  const std::string today = sfg_Date(0);
  auto& period = gData->vQuery4;
  try {
    prepare(period);
    period.addSQL("SELECT * FROM SYSAP WITH (NOLOCK) ");
    period.addSQL(" WHERE [CO] = " + literal(gCO));
    // Today must lie between FromDate and ToDate, both inclusive; the dates are compared as quoted
    // literals.
    period.addSQL(" AND [FromDate] <= " + literal(today));
    period.addSQL(" AND [ToDate] >= " + literal(today));
    period.open();
    if (period.isEmpty()) {
      gErrorMsg = "Accounting Period NOT Defined for Date : " + today;
      period.close();
      return false;
    }
    period.first();
    const std::string apOpen = textOf(period, "APOpen");
    const std::string apActive = textOf(period, "APActive");
    // Open "N" tries to open the period and, when that works, goes on without checking Active;
    // Open "Y" with Active "N" fails; both "Y" pass.
    if (apOpen != "Y") {
      if (!sli_Open_AccountingPeriod()) {
        gErrorMsg = "Accounting Period for : " + today + " is NOT OPEN";
        period.close();
        return false;
      }
    } else if (apActive != "Y") {
      gErrorMsg = "Accounting Period for : " + today + " is NOT ACTIVE";
      period.close();
      return false;
    }
    // Read from the row fetched before any UPDATE.
    gAP = period.fieldByName("AP").asInteger();
    gAPFrom = textOf(period, "FromDate");
    gAPTo = textOf(period, "ToDate");
  } catch (const std::exception& e) {
    // The log-in closes the period query at its end.
    report("500009", "SQL Error on Table: SYSAP :-", e, "sli_GetPeriod");
    return false;
  }
  period.close();
  return true;
}

bool sli_Open_AccountingPeriod() {
  // Reads AP from vQuery4's current row, so this must run while sli_GetPeriod has the period row
  // open there.
  const std::int32_t ap = gData->vQuery4.fieldByName("AP").asInteger();
  const std::int32_t previous = sld_GetPrevAP(ap, 1);
  // A zero from sld_GetPrevAP means no earlier period, and the period is left unopened.
  if (previous == 0) {
    platform::ui::presenter().showMessageDialog(
        platform::ui::MessageKind::Error,
        "Accounting Periods NOT Defined for : " + std::to_string(previous) + " and After");
    return false;
  }
  // Sets both flags to "Y" for this company's period number, which is passed as a quoted literal.
  const std::string statement = std::string("UPDATE SYSAP SET ") + "[Apactive] = " + literal("Y") + "," +
                                "[Apopen] = " + literal("Y") + " WHERE CO = " + literal(gCO) +
                                " AND AP = " + literal(std::to_string(ap));
  sfg_AddSQL(statement, "NEW");
  // The result of the log-in step is what crv_ExecSQL(1) returns.
  return gData->crv_ExecSQL(1);
}

bool sli_SharedBranches() {
  // Every module starts with the log-in branch; a SysBRShare row replaces all six values as they
  // are stored, and no row keeps the log-in branch.
  gStkBranch = gBranch;
  gCrdBranch = gBranch;
  gDebBranch = gBranch;
  gGlgBranch = gBranch;
  gPurBranch = gBranch;
  gVIPBranch = gBranch;
  auto& query = gData->vLoadQuery1;
  prepare(query);
  query.addSQL("SELECT * FROM SysBRShare WITH (NOLOCK) ");
  query.addSQL(" WHERE [CO] = " + literal(gCO));
  query.addSQL(" AND [BRANCH] = " + literal(gBranch));
  try {
    query.open();
    if (!query.isEmpty()) {
      query.first();
      gStkBranch = textOf(query, "SHSTK");
      gCrdBranch = textOf(query, "SHCRD");
      gDebBranch = textOf(query, "SHDEB");
      gGlgBranch = textOf(query, "SHGLG");
      gPurBranch = textOf(query, "SHPUR");
      gVIPBranch = textOf(query, "SHVIP");
    }
  } catch (const std::exception& e) {
    report("500007", "SQL Error on Table: SysBRShare", e, "sli_SharedBranches");
    query.close();
    return false;
  }
  query.close();
  return true;
}

bool sli_LoadCorvaneSettings() {
  using platform::text::toInt;
  // On failure gErrorMsg already holds the first report's text from the parameter load.
  if (!par_LoadParameters(gCO, gBranch)) return false;

  // The settings that are not whole numbers raise to the caller.
  const std::string costDecimal = sfcrv_GetParam("CO", 40);
  // Only a one-character value is used: "2" gives 2, while "" or "10" leaves gCostDecimal as it
  // was.
  if (platform::text::length(trim(costDecimal)) == 1) gCostDecimal = toInt(costDecimal);

  // Defaults of "N", 4 and 0, each replaced only by a parameter that is not blank.
  gGLSubAcc = "N";
  gGLAccLen = 4;
  gGLSubAccLen = 0;
  const std::string subAcc = sfcrv_GetParam("GLG", 28);
  if (!trim(subAcc).empty()) gGLSubAcc = subAcc;
  const std::string accLen = sfcrv_GetParam("GLG", 29);
  if (!trim(accLen).empty()) gGLAccLen = toInt(accLen);
  const std::string subAccLen = sfcrv_GetParam("GLG", 30);
  if (!trim(subAccLen).empty()) gGLSubAccLen = toInt(subAccLen);

  // Cleared so a company without a default bank, or with no matching bank row, ends with all three
  // empty.
  gCOBankName.clear();
  gCOBranchCode.clear();
  gCOAccNo.clear();
  if (!trim(sfcrv_GetParam("CO", 69)).empty()) sli_LoadDefaultBank();
  return true;
}

// A database error is reported but does not fail the log-in; the query is closed on every path.
void sli_LoadDefaultBank() {
  auto& query = gData->vLoadQuery1;
  prepare(query);
  query.addSQL("SELECT * FROM GLGBankMaster WITH (NOLOCK)");
  query.addSQL(" WHERE [CO] = " + literal(gCO));
  query.addSQL(" AND [BankCode] = " + literal(sfcrv_GetParam("CO", 69)));
  try {
    query.open();
    if (!query.isEmpty()) {
      query.first();
      gCOBankName = textOf(query, "BankName");
      gCOBranchCode = textOf(query, "BranchCode");
      gCOAccNo = textOf(query, "BankAccNo");
    }
  } catch (const std::exception& e) {
    report("999999", "SQL Error on Table: GLGBankMaster :-", e, "sli_LoadDefaultBank");
  }
  query.close();
}

#include "foundation/SysFuncGlobal.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/SysComms.h"
#include "foundation/SysLoadAccess.h"
#include "foundation/SysLogIn.h"
#include "foundation/SysMachine.h"
#include "foundation/SysSendSMS.h"
#include "foundation/SysTempTables.h"
#include "platform/system/Clock.h"
#include "platform/system/Errors.h"
#include "platform/system/Files.h"
#include "platform/system/Text.h"
#include "platform/ui/Presenter.h"

namespace text = platform::text;

std::string gEXEPath, gEXEName, gEXETitle, gVersion, gSystemVersion, gPCName;
std::string gMACAddress, gSerialID, gWindowsUser, gIPAddress;
std::string gSuite, gSvrName, gSvrCatCode, gSvrCatString;
std::array<std::string, 51> gSvrCatArray;
std::string gSessionKEY, gRegFmt, gMACSessionID, gLogFile, gSyncBATFile, gReportPath, gImagePath;
std::string gSYNCPath, gDBMessage, gMinDBVersion, gCrvUserCode;
std::int32_t gTSSessionID = 0;
bool gShowHints = false, gMainRefresh = false, gMainClose = false, gAutomatedProcess = false,
     gFreeTextInstalled = false;

std::string gTempPath, gSQLPath, gLogPath, gPDFPath;

std::string gUserCode, gUserName, gUserPswd, gUseSession, gDefaultPrinter;
std::string gCO, gBranch, gCmbCO, gCmbBranch;
std::int32_t gErrorCode = 0;
std::int32_t gAP = 0;
std::string gAPFrom, gAPTo;
std::string gCOName, gCOBusAdd1, gCOBusAdd2, gCOBusAdd3, gCOBusAdd4;
std::string gCOPostAdd1, gCOPostAdd2, gCOPostAdd3, gCOPostAdd4;
std::string gCOPhone, gCOFax, gCOEMail, gCORegNo, gCOVatNo, gCOWebSite;
std::string gCOBankName, gCOBranchCode, gCOAccNo;
std::string gBRName, gBRShortName, gBRBusAdd1, gBRBusAdd2, gBRBusAdd3, gBRBusAdd4;
std::string gBRPostAdd1, gBRPostAdd2, gBRPostAdd3, gBRPostAdd4;
std::string gBRPhone, gBRFax, gBRWebSite, gBROnline, gBRType, gBRTrading, gBRCategory;

std::string gDBConnector, gDBHost, gDBDBase, gDBUser, gDBPswd, gDBDisplayName;
std::string gCRVConnector;
std::string gCmnConnector, gCmnHost, gCmnUser, gCmnPswd, gCmnDBName;
std::string gLocConnector, gLocHost, gLocUser, gLocPswd, gLocDBName;
std::string gCmnString, gCrvString, gLocString;

std::string gErrorMsg, gErrorComment, gErrorLogMsg;

std::array<std::string, 7> gStatusType;
std::array<std::string, 7> gStatusMsg;

std::array<std::string, 16> gSParam;
std::array<std::int32_t, 13> gIParam{};
std::array<double, 13> gDParam{};
std::array<bool, 7> gBParam{};

std::string psDark, psBold, psReset;

std::unique_ptr<TLineList> gEODLogs, gARPLogs, gMemo, gSQL, gSQL2, gNotes;
std::unique_ptr<TLineList> gWinProcs, gVisProgs, gOnlineLog;
std::unique_ptr<platform::TextGrid> grdForms, grdRepCriteria, grdSelectCriteria, grdSelectionList;

namespace {

std::unique_ptr<platform::TextGrid> makeGrid(const std::vector<std::string>& captions,
                                             const std::vector<int>& widths) {
  auto grid = std::make_unique<platform::TextGrid>(static_cast<int>(captions.size()), 2);
  grid->setCaptions(captions);
  for (std::size_t i = 0; i < widths.size(); ++i) grid->setColWidth(static_cast<int>(i), widths[i]);
  return grid;
}

std::string twoDigits(int n) {
  std::string s = std::to_string(n);
  return n < 10 ? "0" + s : s;
}

std::int32_t checkedAdd(std::int32_t a, std::int32_t b) {
  std::int32_t r;
  if (__builtin_add_overflow(a, b, &r)) throw platform::OverflowError();
  return r;
}

std::int32_t checkedMul(std::int32_t a, std::int32_t b) {
  std::int32_t r;
  if (__builtin_mul_overflow(a, b, &r)) throw platform::OverflowError();
  return r;
}

}  // namespace

void sfg_MakeWorkFolders(const std::string& xPath) {
  for (const char* name : {"TEMP", "SQL", "LOGS", "PDF", "Upgrades", "Session"}) {
    if (!platform::files::isDirectory(xPath + name)) {
      platform::files::createDirectory(text::trim(xPath + name));
    }
  }
}

void sfg_InitGlobalVars() {
  const std::string exe = platform::files::executablePath();
  const auto slash = exe.rfind('/');
  gEXEPath = slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
  gEXEName = slash == std::string::npos ? exe : exe.substr(slash + 1);

  gMACAddress = sm_GetMACAddress();
  gSerialID = sm_GetSerialID();
  gPCName = sm_GetPCName();
  gWindowsUser = sm_Get_Login_UserName();
  gIPAddress = sm_GetIP();
  gVersion = sm_Version();

  gDBConnector = gCRVConnector = gCmnConnector = gLocConnector = "SQLOLEDB.1";

  gShowHints = false;
  gRegFmt = "0";
  gMACSessionID.clear();
  gErrorLogMsg.clear();
  gLogFile.clear();
  gSvrName.clear();
  gSvrCatCode.clear();
  gSessionKEY = "Default";
  gSyncBATFile.clear();
  gReportPath.clear();
  gImagePath.clear();
  gSYNCPath.clear();
  gDBMessage.clear();

  gTempPath = gEXEPath + "Temp/";
  gSQLPath = gEXEPath + "SQL/";
  gLogPath = gEXEPath + "LOGS/";
  gPDFPath = gEXEPath + "PDF/";

  gMinDBVersion.clear();
  gTSSessionID = 0;
  gCrvUserCode.clear();
  gFreeTextInstalled = false;

  psDark = "\x1D\x42\x01\x1B\x45\x01";
  psBold = "\x1B\x45\x01";
  psReset = std::string("\x1D\x42\x00\x1B\x45\x00", 6);

  for (auto* list : {&gEODLogs, &gARPLogs, &gMemo, &gSQL, &gSQL2, &gNotes, &gWinProcs, &gVisProgs, &gOnlineLog}) {
    *list = std::make_unique<TLineList>();
  }

  gMainRefresh = gMainClose = gAutomatedProcess = false;

  grdForms = makeGrid({"Form Title", "Form Name", "No. "}, {280, 100, 90});
  grdRepCriteria = makeGrid({"Selection Criteria", "Value"}, {280, 150});
  grdSelectCriteria = makeGrid({"Selection Criteria", "Value"}, {280, 150});
  grdSelectionList = makeGrid({"Type", "Code", "Name"}, {100, 100, 350});

  for (auto& entry : gSvrCatArray) entry.clear();
  gSvrCatString.clear();

  sfg_MakeWorkFolders(gEXEPath);
}

std::string sfg_Time() {
  const auto now = platform::localNow();
  return twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
}

std::int32_t sfg_TimeToSec(const std::string& xTime) {
  if (text::trim(xTime).empty()) return 0;
  const auto chars = text::characters(xTime);
  int p = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == ":") {
      p = static_cast<int>(i) + 1;
      break;
    }
  }
  const std::int32_t hours = text::toInt(text::copy(xTime, 1, p - 1));
  const std::int32_t minutes = text::toInt(text::copy(xTime, p + 1, 2));
  const std::int32_t seconds = text::toInt(text::copy(xTime, static_cast<int>(chars.size()) - 1, 2));
  return checkedAdd(checkedAdd(checkedMul(hours, 3600), checkedMul(minutes, 60)), seconds);
}

std::string sfg_STOD(const std::string& xDate) {
  return text::copy(xDate, 1, 4) + "/" + text::copy(xDate, 5, 2) + "/" +
         text::copy(xDate, text::length(xDate) - 1, 2);
}

std::string sfg_StripCode(const std::string& xString, const std::string& xCheckChar,
                          const std::string& xKeepSpace) {
  std::string out;
  for (const auto ch : text::characters(xString)) {
    if (ch == xCheckChar) break;
    out += xKeepSpace == "N" ? text::trim(ch) : std::string(ch);
  }
  return text::trim(out);
}

std::string sfg_StripCodeSpace(const std::string& xString) {
  std::string out;
  for (const auto ch : text::characters(xString)) {
    if (ch == " ") break;
    out = text::trim(out + std::string(ch));
  }
  return out;
}

std::string sfg_PADL(const std::string& xString, const std::string& xChar, std::int32_t xLength) {
  std::int32_t n;
  if (__builtin_sub_overflow(xLength, text::length(xString), &n)) throw platform::OverflowError();
  if (n < 1) return xString;
  std::string out;
  out.reserve(static_cast<std::size_t>(n) * xChar.size() + xString.size());
  for (std::int32_t i = 0; i < n; ++i) out += xChar;
  return out + xString;
}

double sfg_IsNumeric(const std::string& xString) {
  if (text::trim(xString).empty()) return 0;
  for (char c : xString) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return 0;
  }
  // Only "-", digits and at most one point, with at least one digit, is a number.
  const auto fail = [&] {
    return platform::ConversionError("'" + xString + "' is not a valid floating point value");
  };
  std::string_view body(xString);
  if (body.front() == '-') body.remove_prefix(1);
  if (body.find('-') != std::string_view::npos) throw fail();
  if (body.find('.') != body.rfind('.')) throw fail();
  if (body.find_first_of("0123456789") == std::string_view::npos) throw fail();
  // from_chars reads "5." and ".5" as strtod does; make both explicit.
  std::string normal(body);
  if (normal.front() == '.') normal.insert(0, "0");
  if (normal.back() == '.') normal.pop_back();
  double value = 0;
  const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (ec != std::errc() || end != normal.data() + normal.size()) throw fail();
  return xString.front() == '-' ? -value : value;
}

double sfg_RoundTo(double xValue, std::int32_t xDecimal) {
  // |xDecimal| without overflowing on the smallest integer.
  const std::int64_t d = xDecimal < 0 ? -static_cast<std::int64_t>(xDecimal) : xDecimal;
  if (d > 20) throw platform::RangeError();
  static_assert(std::numeric_limits<long double>::digits >= 64, "needs 80-bit extended precision");
  long double power = 1.0L;
  for (std::int64_t i = 0; i < d; ++i) power *= 10.0L;  // exact up to 10^27
  const long double factor = 1.0L / power;              // nearest extended to 10^-d
  const int previous = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const long double scaled = static_cast<long double>(xValue) * power;
  const long double rounded = std::nearbyintl(scaled);
  const long double result = rounded * factor;
  std::fesetround(previous);
  return static_cast<double>(result);
}

void sfg_ClearGrid(platform::TextGrid& xGrid, bool xTotalsRow, bool xFooter) {
  const int last = xGrid.rowCount() - (xTotalsRow ? 2 : 1);
  for (int row = 1; row <= last; ++row) {
    xGrid.setRowColor(row, -1);
    for (int col = 0; col < xGrid.colCount(); ++col) xGrid.setCell(col, row, {});
  }
  if (!xTotalsRow) {
    xGrid.setRowCount(2);
    return;
  }
  xGrid.setRowCount(3);
  for (int col = 0; col < xGrid.colCount(); ++col) {
    if (!xFooter || !xGrid.colHidden(col)) xGrid.setCell(col, 2, {});
  }
}

void sfg_SetCursor(const std::string& xType) {
  using platform::ui::Cursor;
  const std::string keyword = text::upperAscii(xType);
  auto& screen = platform::ui::presenter();
  if (keyword == "RESET") {
    screen.setCursor(Cursor::Default);
  } else if (keyword == "BUSY") {
    screen.setCursor(Cursor::Busy);
  } else if (keyword == "HAND") {
    screen.setCursor(Cursor::Hand);
  } else if (keyword == "SQL") {
    screen.setCursor(Cursor::Sql);
  }
  screen.processMessages();
}

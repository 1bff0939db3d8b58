/*
 * Holds the suite-wide globals and the common helpers. These cover start-up paths, folders, line
 * buffers and grids, and reading the machine configuration file into the connection and till
 * globals. They also build connection strings, convert text, numbers, times and dates, clear
 * grids, show the error dialog, and fill the SQL buffers. sfg_InitGlobalVars sets defaults that
 * sfg_ReadSysReg later overrides, and the connector fallback in sfg_ReadSysReg relies on
 * gDBConnector already being set. sfg_ErrorDlg reads gErrorMsg, gErrorComment and gErrorLogMsg and
 * then empties them.
 */
#include "foundation/SysFuncGlobal.h"

#include <cfenv>
#include <chrono>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>

#include "foundation/DataCMN.h"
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

std::string gLocStandAlone;
std::string gTillHost, gTillUser, gTillPswd, gTillDBName, gTillAllowDBConnect;
std::string gFixIP, gWardale;
std::string gScaleAttached, gScalePort, gScaleBaudRate, gScaleDataBits, gScaleStopBits, gScaleParity, gScaleMachine;
std::string gSignPad, gTillLoginWH, gTillCardDeviceType, gTillCardDeviceID;
std::string gTillAltPrinter1, gTillAltPrinter2, gTillAltPrinter3;
std::string gCGActive, gCGInitSettings, gCGUseComm, gCGComPort, gCGUseIP, gCGIPAddress, gCGIPPort;
std::string gTollverActive, gTollverURL;
std::string gBDActive, gBDDeviceCode, gBDDeviceName;

std::string gErrorMsg, gErrorComment, gErrorLogMsg;

std::array<std::string, 7> gStatusType;
std::array<std::string, 7> gStatusMsg;

// sfg_ResetParamFields empties these arrays by type letter S, I, D or B. sfg_ErrorDlg empties all
// four every time it runs.
std::array<std::string, 16> gSParam;
std::array<std::int32_t, 13> gIParam{};
std::array<double, 13> gDParam{};
std::array<bool, 7> gBParam{};

std::string psDark, psBold, psReset;

std::unique_ptr<TLogLines> gEODLogs;
// gSQL and gSQL2 are the batches that the ExecSQL methods run, chosen through sfg_SQLBuffer.
std::unique_ptr<TLineList> gARPLogs, gMemo, gSQL, gSQL2, gNotes;
std::unique_ptr<TLineList> gWinProcs, gVisProgs, gOnlineLog;
std::unique_ptr<platform::TextGrid> grdForms, grdRepCriteria, grdSelectCriteria, grdSelectionList;

namespace {

// Like workGrid, but it also sets column widths, matched to columns by index. Columns beyond the
// given widths keep their default width.
std::unique_ptr<platform::TextGrid> makeGrid(const std::vector<std::string>& captions,
                                             const std::vector<int>& widths) {
  auto grid = std::make_unique<platform::TextGrid>(static_cast<int>(captions.size()), 2);
  grid->setCaptions(captions);
  for (std::size_t i = 0; i < widths.size(); ++i) grid->setColWidth(static_cast<int>(i), widths[i]);
  return grid;
}

// Pads a single digit to two, so 7 gives "07".
std::string twoDigits(int n) {
  std::string s = std::to_string(n);
  return n < 10 ? "0" + s : s;
}

// Raises OverflowError where plain int32 arithmetic would wrap.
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

// xPath is joined without a separator, so it must end with one, as gEXEPath does. The existence
// check uses the untrimmed name and the creation uses the trimmed one.
void sfg_MakeWorkFolders(const std::string& xPath) {
  for (const char* name : {"TEMP", "SQL", "LOGS", "PDF", "Upgrades", "Session"}) {
    if (!platform::files::isDirectory(xPath + name)) {
      platform::files::createDirectory(text::trim(xPath + name));
    }
  }
}

void sfg_InitGlobalVars() {
  const std::string exe = platform::files::executablePath();
  // The path is split at the last slash. gEXEPath keeps the slash so names can be appended to it.
  // With no slash, gEXEPath is empty and gEXEName is the whole path.
  const auto slash = exe.rfind('/');
  gEXEPath = slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
  gEXEName = slash == std::string::npos ? exe : exe.substr(slash + 1);

  gMACAddress = sm_GetMACAddress();
  gSerialID = sm_GetSerialID();
  gPCName = sm_GetPCName();
  gWindowsUser = sm_Get_Login_UserName();
  gIPAddress = sm_GetIP();
  gVersion = sm_Version();

  // sfg_ReadSysReg later gives this default to any connector it reads as blank.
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

  gTempPath = gEXEPath + "TEMP/";  // the working folder of that name
  gSQLPath = gEXEPath + "SQL/";
  gLogPath = gEXEPath + "LOGS/";
  gPDFPath = gEXEPath + "PDF/";

  gMinDBVersion.clear();
  gTSSessionID = 0;
  gCrvUserCode.clear();
  gFreeTextInstalled = false;

  psDark = "\x1D\x42\x01\x1B\x45\x01";
  psBold = "\x1B\x45\x01";
  // Built with an explicit length because the text holds zero bytes, which would end a C string
  // early.
  psReset = std::string("\x1D\x42\x00\x1B\x45\x00", 6);

  gEODLogs = std::make_unique<TLogLines>();
  for (auto* list : {&gARPLogs, &gMemo, &gSQL, &gSQL2, &gNotes, &gWinProcs, &gVisProgs, &gOnlineLog}) {
    *list = std::make_unique<TLineList>();
  }

  gMainRefresh = gMainClose = gAutomatedProcess = false;

  // Each grid gets its captions and one blank row, with widths given per column in order.
  grdForms = makeGrid({"Form Title", "Form Name", "No. "}, {280, 100, 90});
  grdRepCriteria = makeGrid({"Selection Criteria", "Value"}, {280, 150});
  grdSelectCriteria = makeGrid({"Selection Criteria", "Value"}, {280, 150});
  grdSelectionList = makeGrid({"Type", "Code", "Name"}, {100, 100, 350});

  for (auto& entry : gSvrCatArray) entry.clear();
  gSvrCatString.clear();

  // This runs last because the folders are made under the gEXEPath set above.
  sfg_MakeWorkFolders(gEXEPath);
}

std::string sfg_Time() {
  const auto now = platform::localNow();
  // Local time as HH:MM:SS, with each part padded to two digits.
  return twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
}

std::int32_t sfg_TimeToSec(const std::string& xTime) {
  if (text::trim(xTime).empty()) return 0;
  const auto chars = text::characters(xTime);
  int p = 0;
  // p becomes the 1-based position of the first colon, or 0 when there is none.
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == ":") {
      p = static_cast<int>(i) + 1;
      break;
    }
  }
  // Hours are the text before the first colon, minutes are the two characters after it, and
  // seconds are the last two characters. For "08:30:15" the colon is at 3, giving 8*3600 + 30*60 +
  // 15 = 30615.
  const std::int32_t hours = text::toInt(text::copy(xTime, 1, p - 1));
  const std::int32_t minutes = text::toInt(text::copy(xTime, p + 1, 2));
  const std::int32_t seconds = text::toInt(text::copy(xTime, static_cast<int>(chars.size()) - 1, 2));
  // Any step that overflows int32 raises OverflowError instead of wrapping.
  return checkedAdd(checkedAdd(checkedMul(hours, 3600), checkedMul(minutes, 60)), seconds);
}

std::string sfg_STOD(const std::string& xDate) {
  // Characters 1 to 4 give the year, 5 to 6 the month and the last two the day, so an
  // eight-character YYYYMMDD becomes YYYY/MM/DD. The day is taken from the end whatever the
  // length.
  return text::copy(xDate, 1, 4) + "/" + text::copy(xDate, 5, 2) + "/" +
         text::copy(xDate, text::length(xDate) - 1, 2);
}

std::string sfg_StripCode(const std::string& xString, const std::string& xCheckChar,
                          const std::string& xKeepSpace) {
  std::string out;
  // The loop stops at the first character equal to xCheckChar. With xKeepSpace "N" each character
  // is trimmed, so blanks are dropped: ("AB 12-X", "-", "N") gives "AB12", while "Y" gives "AB
  // 12".
  for (const auto ch : text::characters(xString)) {
    if (ch == xCheckChar) break;
    out += xKeepSpace == "N" ? text::trim(ch) : std::string(ch);
  }
  return text::trim(out);
}

std::string sfg_StripCodeSpace(const std::string& xString) {
  std::string out;
  // Keeps the characters before the first blank, so "X Y" gives "X" and a leading blank gives an
  // empty result.
  for (const auto ch : text::characters(xString)) {
    if (ch == " ") break;
    out = text::trim(out + std::string(ch));
  }
  return out;
}

std::string sfg_PADL(const std::string& xString, const std::string& xChar, std::int32_t xLength) {
  std::int32_t n;
  // n is the number of copies of xChar to add, and the subtraction is checked for overflow. ("7",
  // "0", 3) gives n = 2 and "007". A string already at or past xLength comes back unchanged.
  if (__builtin_sub_overflow(xLength, text::length(xString), &n)) throw platform::OverflowError();
  if (n < 1) return xString;
  std::string out;
  out.reserve(static_cast<std::size_t>(n) * xChar.size() + xString.size());
  for (std::int32_t i = 0; i < n; ++i) out += xChar;
  return out + xString;
}

double sfg_IsNumeric(const std::string& xString) {
  // Blank text, or any character other than a digit, '.' or '-', returns 0 without raising. Only
  // text made entirely of those characters can raise.
  if (text::trim(xString).empty()) return 0;
  for (char c : xString) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return 0;
  }
  // Only "-", digits and at most one point, with at least one digit, is a number.
  const auto fail = [&] {
    return platform::ConversionError("'" + xString + "' is not a valid floating point value");
  };
  std::string_view body(xString);
  // One leading minus is allowed. A second minus, a second point, or no digit at all raises, so
  // "1-2", "1.2.3" and "-" each raise.
  if (body.front() == '-') body.remove_prefix(1);
  if (body.find('-') != std::string_view::npos) throw fail();
  if (body.find('.') != body.rfind('.')) throw fail();
  if (body.find_first_of("0123456789") == std::string_view::npos) throw fail();
  // from_chars reads "5." and ".5" as strtod does; make both explicit.
  std::string normal(body);
  // ".5" becomes "0.5" and "5." becomes "5" before parsing, so "-.5" returns -0.5.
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
  // Every step rounds to nearest, ties to even, whatever mode the caller set.
  const int previous = std::fegetround();
  std::fesetround(FE_TONEAREST);
  long double power = 1.0L;
  for (std::int64_t i = 0; i < d; ++i) power *= 10.0L;  // exact up to 10^27
  const long double factor = 1.0L / power;              // nearest extended to 10^-d
  const long double scaled = static_cast<long double>(xValue) * power;
  // Halves go to the even neighbour: with 0 places, 2.5 gives 2 and 3.5 gives 4.
  const long double rounded = std::nearbyintl(scaled);
  // The value is scaled back by multiplying with the reciprocal. volatile makes the narrowing to
  // double a store done in program order, before the rounding mode is restored.
  const volatile double result = static_cast<double>(rounded * factor);
  std::fesetround(previous);
  return result;
}

void sfg_ClearGrid(platform::TextGrid& xGrid, bool xTotalsRow, bool xFooter) {
  // Data rows start at 1. With a totals row, the last row is left out, so a six-row grid clears
  // rows 1 to 4.
  const int last = xGrid.rowCount() - (xTotalsRow ? 2 : 1);
  for (int row = 1; row <= last; ++row) {
    xGrid.setRowColor(row, -1);
    for (int col = 0; col < xGrid.colCount(); ++col) xGrid.setCell(col, row, {});
  }
  if (!xTotalsRow) {
    // Without totals, the grid is cut to the caption row and one blank row.
    xGrid.setRowCount(2);
    return;
  }
  // With totals, three rows remain and row 2 is blanked. When xFooter is set, hidden columns keep
  // their content in that row.
  xGrid.setRowCount(3);
  for (int col = 0; col < xGrid.colCount(); ++col) {
    if (!xFooter || !xGrid.colHidden(col)) xGrid.setCell(col, 2, {});
  }
}

void sfg_SetCursor(const std::string& xType) {
  using platform::ui::Cursor;
  const std::string keyword = text::upperAscii(xType);
  auto& screen = platform::ui::presenter();
  // Keywords are matched without regard to a to z case. Any other keyword leaves the cursor
  // unchanged, but pending messages are still processed.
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

namespace {

// An INI file read into memory: section and key names are matched without
// regard to letter case and blanks around them; values come back trimmed.
// The first of several equal keys wins.
class IniFile {
 public:
  // False when the file cannot be read.
  bool load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    // A leading UTF-8 byte-order mark is removed so it does not become part of the first line.
    if (data.rfind("\xEF\xBB\xBF", 0) == 0) data.erase(0, 3);

    std::map<std::string, std::string>* section = nullptr;
    std::size_t start = 0;
    // Lines are split on '\n'. The <= also processes a final line that has no newline, and an
    // empty last piece when the file does end in one. Blank lines and lines starting with ';' are
    // skipped.
    while (start <= data.size()) {
      std::size_t end = data.find('\n', start);
      if (end == std::string::npos) end = data.size();
      const std::string line = text::trim(std::string_view(data).substr(start, end - start));
      start = end + 1;
      if (line.empty() || line.front() == ';') continue;
      if (line.front() == '[') {
        const auto close = line.find(']');
        // A header without ']' takes the rest of the line as its name, and a header seen twice
        // adds to the same section.
        section = &sections_[name(line.substr(1, close == std::string::npos ? std::string::npos : close - 1))];
        continue;
      }
      const auto equals = line.find('=');
      // Lines before the first header, or without '=', are ignored.
      if (section == nullptr || equals == std::string::npos) continue;
      const std::string key = name(line.substr(0, equals));
      // emplace never replaces an existing key, which is why the first of several equal keys wins.
      // A blank key is dropped.
      if (!key.empty()) section->emplace(key, text::trim(std::string_view(line).substr(equals + 1)));
    }
    return true;
  }

  std::string readString(const std::string& section, const std::string& key, const std::string& fallback) const {
    const auto s = sections_.find(name(section));
    if (s == sections_.end()) return fallback;
    const auto k = s->second.find(name(key));
    // The fallback is returned only when the section or the key is absent, not when the value is
    // empty.
    return k == s->second.end() ? fallback : k->second;
  }

 private:
  static std::string name(std::string_view raw) { return text::upperAscii(text::trim(raw)); }

  std::map<std::string, std::map<std::string, std::string>> sections_;
};

// One configuration entry: the section and key it is read from, its value when absent, and the
// global that receives it.
struct ConfigKey {
  const char* section;
  const char* key;
  const char* fallback;
  std::string* global;
};

// The keys of the machine configuration file in the order they are read.
const ConfigKey kConfigKeys[] = {
    {"System", "Format", "A", &gRegFmt},

    {"Common", "Connector", "SQLOLEDB.1", &gCmnConnector},
    {"Common", "Host", "", &gCmnHost},
    {"Common", "User", "", &gCmnUser},
    {"Common", "Pswd", "", &gCmnPswd},
    {"Common", "DBName", "", &gCmnDBName},
    {"Common", "SvrCat", "", &gSvrCatCode},

    {"Local", "Connector", "SQLOLEDB.1", &gLocConnector},
    {"Local", "Host", "", &gLocHost},
    {"Local", "User", "", &gLocUser},
    {"Local", "Pswd", "", &gLocPswd},
    {"Local", "DBName", "", &gLocDBName},
    {"Local", "StandAloneTill", "Y", &gLocStandAlone},

    {"Till", "Connector", "SQLOLEDB.1", &gCRVConnector},
    {"Till", "Host", "", &gTillHost},
    {"Till", "User", "", &gTillUser},
    {"Till", "Pswd", "", &gTillPswd},
    {"Till", "DBName", "", &gTillDBName},
    {"Till", "AllowDBConnect", "N", &gTillAllowDBConnect},
    {"Till", "Company", "", &gCO},
    {"Till", "Branch", "", &gBranch},
    {"Till", "FixIP", "N", &gFixIP},
    {"Till", "Wardale", "", &gWardale},
    {"Till", "ScaleAttached", "N", &gScaleAttached},
    {"Till", "ScalePort", "", &gScalePort},
    {"Till", "ScaleBaudRate", "9600", &gScaleBaudRate},
    {"Till", "ScaleDataBits", "8", &gScaleDataBits},
    {"Till", "ScaleStopBits", "1", &gScaleStopBits},
    {"Till", "ScaleParity", "None", &gScaleParity},
    {"Till", "ScaleMachine", "Others", &gScaleMachine},
    {"Till", "SignPad", "N", &gSignPad},
    {"Till", "TillLoginWH", "", &gTillLoginWH},
    {"Till", "CardDeviceType", "M", &gTillCardDeviceType},
    {"Till", "CardDeviceID", "", &gTillCardDeviceID},
    {"Till", "AltPrinter1", "", &gTillAltPrinter1},
    {"Till", "AltPrinter2", "", &gTillAltPrinter2},
    {"Till", "AltPrinter3", "", &gTillAltPrinter3},

    {"HelpDevice", "DeviceActive", "N", &gCGActive},
    {"HelpDevice", "DeviceIni", "", &gCGInitSettings},
    {"HelpDevice", "DeviceUseCP", "", &gCGUseComm},
    {"HelpDevice", "DeviceCP", "", &gCGComPort},
    {"HelpDevice", "DeviceUseIP", "", &gCGUseIP},
    {"HelpDevice", "DeviceIPAddr", "", &gCGIPAddress},
    {"HelpDevice", "DeviceIPPort", "", &gCGIPPort},
    {"HelpDevice", "TollverActive", "N", &gTollverActive},
    {"HelpDevice", "TollverURL", "", &gTollverURL},
    {"HelpDevice", "BDActive ", "N", &gBDActive},
    {"HelpDevice", "BDDeviceCode", "", &gBDDeviceCode},
    {"HelpDevice", "BDDeviceName", "", &gBDDeviceName},
};

}  // namespace

bool sfg_ReadSysReg() {
  namespace files = platform::files;
  const std::string drive = files::driveRoot();
  std::string base;
  // When both program folders exist, the later check wins, so "Program Files (x86)" is preferred.
  if (files::isDirectory(drive + "/Program Files")) base = drive + "/Program Files";
  if (files::isDirectory(drive + "/Program Files (x86)")) base = drive + "/Program Files (x86)";
  // Each missing folder or file ends the read with false and leaves every configuration global as
  // it was.
  if (text::trim(base).empty()) return false;

  const std::string shared = base + "/Common Files/Microsoft Shared";
  if (!files::isDirectory(shared)) return false;
  const std::string folder = shared + "/MSHelp16";
  if (!files::isDirectory(folder)) return false;
  const std::string path = folder + "/MSHelp16.cnf";
  if (!files::isFile(path)) return false;

  IniFile ini;
  if (!ini.load(path)) return false;
  // Every key is assigned, so an absent key overwrites its global with the fallback. The [Till]
  // connector goes to gCRVConnector.
  for (const auto& k : kConfigKeys) *k.global = ini.readString(k.section, k.key, k.fallback);

  // With Company "A" and Branch "B", gSessionKEY becomes "A-B".
  gSessionKEY = text::trim(gCO) + "-" + text::trim(gBranch);
  // A category code of "ALL" is stored as empty.
  if (text::trim(gSvrCatCode) == "ALL") gSvrCatCode.clear();
  for (auto* connector : {&gCRVConnector, &gLocConnector, &gCmnConnector}) {
    // A blank connector falls back to gDBConnector, which sfg_InitGlobalVars sets.
    if (text::trim(*connector).empty()) *connector = gDBConnector;
  }
  return true;
}

std::string sfg_BuildConnectionStr(const std::string& xDBConnector, const std::string& xHost,
                                   const std::string& xDBase, const std::string& xUser, const std::string& xPswd) {
  // Host, database, user and password are trimmed. The connector is compared exactly and is
  // trimmed only when it is copied into the fallback provider.
  const std::string host = text::trim(xHost);
  const std::string db = text::trim(xDBase);
  const std::string user = text::trim(xUser);
  const std::string pswd = text::trim(xPswd);

  if (xDBConnector == "SQLODBC") {
    // When both user and password are blank, the ODBC string uses Windows authentication instead
    // of Uid and Pwd.
    if (user.empty() && pswd.empty()) {
      return "Driver={ODBC Driver 18 for SQL Server};Trusted_Connection=Yes;Initial Catalog=" + db +
             ";Keep Alive=Yes;Connection Timeout=60;Server=" + host + ";Encrypt=Optional;";
    }
    return "Driver={ODBC Driver 18 for SQL Server};Uid=" + user + ";Pwd=" + pswd +
           ";Trusted_Connection=No;Initial Catalog=" + db + ";Keep Alive=Yes;Connection Timeout=60;Server=" + host +
           ";Encrypt=Optional;";
  }
  const auto oleDb = [&](const char* provider, bool commandTimeout) {
    return std::string("Provider=") + provider + ";Persist Security Info=True;User ID=" + user + ";Password=" + pswd +
           ";Initial Catalog=" + db + ";Keep Alive=Yes;Connection Timeout=60;" +
           (commandTimeout ? "Command Timeout=0;" : "") + "Data Source=" + host + ";Encrypt=Optional;";
  };
  if (xDBConnector == "SQLOLEDB") return oleDb("MSOLEDBSQL", true);
  if (xDBConnector == "SQLNCLI") return oleDb("SQLNCLI11", false);
  if (xDBConnector == "OLEDB") return oleDb("SQLOLEDB", false);
  if (xDBConnector == "ADO") {
    return "Data Source=" + host + ";Initial Catalog=" + db + ";User ID=" + user + ";Password=" + pswd +
           ";Encrypt=Optional;";
  }
  // Any other name becomes the provider itself. The default "SQLOLEDB.1" matches none of the names
  // above, so it ends up here as Provider=SQLOLEDB.1.
  return "Provider=" + text::trim(xDBConnector) + ";Persist Security Info=True;User ID=" + user +
         ";Password=" + pswd + ";Initial Catalog=" + db +
         ";Keep Alive=Yes;Connection Timeout=60;Command Timeout=0;Data Source=" + host + ";";
}

void sfg_ResetParamFields(const std::string& xType) {
  // An empty type resets all four arrays, S, I, D or B resets one, and any other letter resets
  // none.
  const bool all = xType.empty();
  if (all || xType == "S") {
    for (auto& v : gSParam) v.clear();
  }
  if (all || xType == "I") gIParam.fill(0);
  if (all || xType == "D") gDParam.fill(0.0);
  if (all || xType == "B") gBParam.fill(false);
}

bool sfg_GetErrorMessage(std::int32_t xErrorNo) {
  gErrorMsg.clear();
  gErrorComment.clear();
  // Reuses cData's vcQuery1, closing it and replacing whatever it held. On success the query stays
  // open on the found row.
  auto& query = cData->vcQuery1;
  query.close();
  query.clearSQL();
  query.addSQL("SELECT [ErrorNo], [Message], [Comment] ");
  query.addSQL(" FROM vcErrorMessages WITH (NOLOCK) ");
  query.addSQL(" WHERE [Suite] = " + text::quoted(gSuite));
  query.addSQL(" AND [ErrorNo] = " + text::quoted(std::to_string(xErrorNo)));
  try {
    query.open();
    // When no row matches this suite and number, it returns false with both texts empty.
    if (query.isEmpty()) {
      query.close();
      return false;
    }
    query.first();
    gErrorMsg = query.fieldByName("Message").asString();
    gErrorComment = query.fieldByName("Comment").asString();
    return true;
  } catch (const std::exception& e) {
    sfg_ErrorDlg("999999", std::string("SQL Error on Table: vcErrorMessages :-\r") + platform::errorText(e),
                 "SysFuncGlobal", "");
    query.close();
    return false;
  }
}

void sfg_ErrorDlg(const std::string& xErrorNo, const std::string& xMessage, const std::string& xPrgName,
                  const std::string& xRoutine) {
  sfg_ResetParamFields("");
  std::string message = xMessage;
  // A number starting with '&' names a stored message. "&42" looks up error 42 and, when it is
  // found, shows the stored message in place of xMessage. The lookup empties gErrorComment first,
  // so a comment set by the caller is lost either way.
  if (!xErrorNo.empty() && xErrorNo.front() == '&') {
    if (sfg_GetErrorMessage(text::toInt(std::string_view(xErrorNo).substr(1)))) message = gErrorMsg;
  }

  platform::ui::ErrorReport report;
  report.errorNo = xErrorNo;
  report.message = "\r" + message;
  report.comment = "\r" + gErrorComment;
  report.routine = xRoutine;
  report.prgName = xPrgName;
  report.version = gVersion;
  // gErrorLogMsg is shown once and then emptied.
  if (!text::trim(gErrorLogMsg).empty()) {
    report.logMsg = gErrorLogMsg;
    gErrorLogMsg.clear();
  }
  report.showComments = !text::trim(gErrorComment).empty();
  platform::ui::presenter().showErrorReport(report);

  // Both texts are emptied after the dialog, so a caller that wants gErrorMsg set must assign it
  // after this call.
  gErrorMsg.clear();
  gErrorComment.clear();
  platform::ui::presenter().processMessages();
}

TLineList& sfg_SQLBuffer(int xMemoNo) {
  // Buffer 1 is gSQL, and every other number, including 0, is gSQL2. A null buffer is created on
  // demand.
  auto& buffer = xMemoNo == 1 ? gSQL : gSQL2;
  if (!buffer) buffer = std::make_unique<TLineList>();
  return *buffer;
}

bool sfg_AddSQL(std::string xSQL, const std::string& xFunction) {
  TLineList& buffer = sfg_SQLBuffer(1);
  // "new" in any a to z case clears the buffer first. Every line gets " ;" appended, so "DELETE
  // FROM T" is stored as "DELETE FROM T ;". The function always returns true.
  if (text::upperAscii(xFunction) == "NEW") buffer.clear();
  xSQL += " ;";
  buffer.push_back(std::move(xSQL));
  return true;
}

void sfg_ClearSQL() { sfg_SQLBuffer(1).clear(); }

std::string sfg_GetServerDate() {
  // This text is returned unchanged when the query yields no row or raises.
  std::string result = "Not Found";
  auto& query = cData->vcLoadQuery1;
  try {
    query.close();
    query.clearSQL();
    query.addSQL("SELECT current_timestamp as SDate");
    query.open();
    if (!query.isEmpty()) {
      query.first();
      // Keeps the text before the first blank, which sfg_Date then reads as year/month/day.
      result = sfg_StripCodeSpace(query.fieldByName("SDate").asString());
    }
  } catch (const std::exception& e) {
    sfg_ErrorDlg("SFG-007", std::string("Error reading GetServerDate\r\r") + platform::errorText(e), "SysFuncGlobal",
                 "sfg_GetServerDate");
  }
  query.close();
  return result;
}

namespace {

// Reads a date written year/month/day; raises "'<text>' is not a valid date".
std::chrono::year_month_day readDate(const std::string& xDate) {
  const auto fail = [&] { return platform::ConversionError("'" + xDate + "' is not a valid date"); };
  int parts[3] = {0, 0, 0};
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    // Year and month end at a '/', and the day runs to the end of the text. Each part must have 1
    // to 4 digits.
    const std::size_t end = i < 2 ? xDate.find('/', start) : xDate.size();
    if (end == std::string::npos || end == start || end - start > 4) throw fail();
    for (std::size_t k = start; k < end; ++k) {
      if (xDate[k] < '0' || xDate[k] > '9') throw fail();
      parts[i] = parts[i] * 10 + (xDate[k] - '0');
    }
    start = end + 1;
  }
  const std::chrono::year_month_day date{std::chrono::year(parts[0]), std::chrono::month(static_cast<unsigned>(parts[1])),
                                         std::chrono::day(static_cast<unsigned>(parts[2]))};
  // An impossible day, such as day 30 of month 2, or a year of 0 raises.
  if (!date.ok() || parts[0] < 1) throw fail();
  return date;
}

}  // namespace

std::string sfg_Date(std::int32_t xAddDays) {
  // A server date of "Not Found" cannot be parsed, so a failed lookup raises ConversionError after
  // its dialog.
  const std::string serverDate = sfg_GetServerDate();
  std::chrono::year_month_day date = readDate(serverDate);
  if (xAddDays != 0) date = std::chrono::sys_days(date) + std::chrono::days(xAddDays);
  const int year = static_cast<int>(date.year());
  // Years outside 1 to 9999 raise RangeError.
  if (year < 1 || year > 9999) throw platform::RangeError();
  return std::to_string(year) + "/" + twoDigits(static_cast<int>(static_cast<unsigned>(date.month()))) + "/" +
         twoDigits(static_cast<int>(static_cast<unsigned>(date.day())));
}

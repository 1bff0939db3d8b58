#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/grid/TextGrid.h"

// The suite's shared state and general functions. All state is plain globals
// used on the user-interface thread only.

// A hidden list of text lines (log copies, SQL batch buffers).
using TLineList = std::vector<std::string>;
// The hidden copy of the log: lines leave from the front as new ones come.
using TLogLines = std::deque<std::string>;

// Program, machine and run.
extern std::string gEXEPath;  // folder of the program, with a trailing "/"
extern std::string gEXEName;  // program file name
extern std::string gEXETitle;
extern std::string gVersion;
extern std::string gSystemVersion;
extern std::string gPCName;
extern std::string gMACAddress;
extern std::string gSerialID;
extern std::string gWindowsUser;
extern std::string gIPAddress;
extern std::string gSuite;
extern std::string gSvrName;
extern std::string gSvrCatCode;
extern std::string gSvrCatString;
extern std::array<std::string, 51> gSvrCatArray;  // entries 1 to 50
extern std::string gSessionKEY;
extern std::string gRegFmt;
extern std::string gMACSessionID;
extern std::string gLogFile;
extern std::string gSyncBATFile;
extern std::string gReportPath;
extern std::string gImagePath;
extern std::string gSYNCPath;
extern std::string gDBMessage;
extern std::string gMinDBVersion;
extern std::string gCrvUserCode;
extern std::int32_t gTSSessionID;
extern bool gShowHints;
extern bool gMainRefresh;
extern bool gMainClose;
extern bool gAutomatedProcess;
extern bool gFreeTextInstalled;

// Working folders below gEXEPath.
extern std::string gTempPath;
extern std::string gSQLPath;
extern std::string gLogPath;
extern std::string gPDFPath;

// User, company and branch of the current log-in.
extern std::string gUserCode;
extern std::string gUserName;
extern std::string gUserPswd;
extern std::string gUseSession;
extern std::string gDefaultPrinter;
extern std::string gCO;
extern std::string gBranch;
extern std::string gCmbCO;
extern std::string gCmbBranch;
extern std::int32_t gErrorCode;
extern std::int32_t gAP;
extern std::string gAPFrom;
extern std::string gAPTo;
extern std::string gCOName, gCOBusAdd1, gCOBusAdd2, gCOBusAdd3, gCOBusAdd4;
extern std::string gCOPostAdd1, gCOPostAdd2, gCOPostAdd3, gCOPostAdd4;
extern std::string gCOPhone, gCOFax, gCOEMail, gCORegNo, gCOVatNo, gCOWebSite;
extern std::string gCOBankName, gCOBranchCode, gCOAccNo;
extern std::string gBRName, gBRShortName, gBRBusAdd1, gBRBusAdd2, gBRBusAdd3, gBRBusAdd4;
extern std::string gBRPostAdd1, gBRPostAdd2, gBRPostAdd3, gBRPostAdd4;
extern std::string gBRPhone, gBRFax, gBRWebSite, gBROnline, gBRType, gBRTrading, gBRCategory;

// Connections: the store being processed, the common database, the local one.
extern std::string gDBConnector, gDBHost, gDBDBase, gDBUser, gDBPswd, gDBDisplayName;
extern std::string gCRVConnector;
extern std::string gCmnConnector, gCmnHost, gCmnUser, gCmnPswd, gCmnDBName;
extern std::string gLocConnector, gLocHost, gLocUser, gLocPswd, gLocDBName;
extern std::string gCmnString, gCrvString, gLocString;

// Machine configuration file values that only other programs of the suite use.
extern std::string gLocStandAlone;
extern std::string gTillHost, gTillUser, gTillPswd, gTillDBName, gTillAllowDBConnect;
extern std::string gFixIP, gWardale;
extern std::string gScaleAttached, gScalePort, gScaleBaudRate, gScaleDataBits, gScaleStopBits, gScaleParity,
    gScaleMachine;
extern std::string gSignPad, gTillLoginWH, gTillCardDeviceType, gTillCardDeviceID;
extern std::string gTillAltPrinter1, gTillAltPrinter2, gTillAltPrinter3;
extern std::string gCGActive, gCGInitSettings, gCGUseComm, gCGComPort, gCGUseIP, gCGIPAddress, gCGIPPort;
extern std::string gTollverActive, gTollverURL;
extern std::string gBDActive, gBDDeviceCode, gBDDeviceName;

// Failure texts.
extern std::string gErrorMsg;
extern std::string gErrorComment;
extern std::string gErrorLogMsg;

// Status bar message slots 1 to 6 (index 0 unused).
extern std::array<std::string, 7> gStatusType;
extern std::array<std::string, 7> gStatusMsg;

// Scratch values (index 0 unused).
extern std::array<std::string, 16> gSParam;
extern std::array<std::int32_t, 13> gIParam;
extern std::array<double, 13> gDParam;
extern std::array<bool, 7> gBParam;

// Printer control strings.
extern std::string psDark, psBold, psReset;

// Hidden line lists and grids; they exist once sfg_InitGlobalVars has run.
extern std::unique_ptr<TLogLines> gEODLogs;
extern std::unique_ptr<TLineList> gARPLogs, gMemo, gSQL, gSQL2, gNotes;
extern std::unique_ptr<TLineList> gWinProcs, gVisProgs, gOnlineLog;
extern std::unique_ptr<platform::TextGrid> grdForms, grdRepCriteria, grdSelectCriteria, grdSelectionList;

// Prepares the global state once per run: program folder and name, machine
// identity, connector defaults, hidden lists and grids, working folders.
void sfg_InitGlobalVars();

// Creates the working folders below xPath (which ends in "/") that are
// missing; a folder that cannot be created is passed over.
void sfg_MakeWorkFolders(const std::string& xPath);

// Local time of day as hh:nn:ss.
std::string sfg_Time();

// Seconds since midnight of a time of day h:nn:ss; 0 for a blank text.
std::int32_t sfg_TimeToSec(const std::string& xTime);

// An eight-digit date yyyymmdd as yyyy/mm/dd.
std::string sfg_STOD(const std::string& xDate);

// The part of xString before the first xCheckChar, trimmed; xKeepSpace "N"
// drops blanks and control characters.
std::string sfg_StripCode(const std::string& xString, const std::string& xCheckChar,
                          const std::string& xKeepSpace);

// The part of xString before its first blank, without control characters.
std::string sfg_StripCodeSpace(const std::string& xString);

// xString filled on the left with xChar up to xLength characters; never cut.
std::string sfg_PADL(const std::string& xString, const std::string& xChar, std::int32_t xLength);

// The value of a text made only of digits, points and minus signs; 0 otherwise.
double sfg_IsNumeric(const std::string& xString);

// xValue rounded to |xDecimal| decimals (at most 20), halves to even.
double sfg_RoundTo(double xValue, std::int32_t xDecimal);

// Empties a grid back to its header row and one blank row, or, with a totals
// row, to the header, one blank row and an empty totals row (xFooter: only
// the visible columns of the totals row are emptied).
void sfg_ClearGrid(platform::TextGrid& xGrid, bool xTotalsRow, bool xFooter);

// Sets the screen cursor by keyword ("RESET", "BUSY", "HAND", "SQL", any
// letter case); another keyword leaves it. Then lets waiting events run.
void sfg_SetCursor(const std::string& xType);

// Reads the machine configuration file MSHelp16.cnf below the shared program
// files of drive C into the globals. False, with no global changed, when a
// folder or the file is missing or the file cannot be read.
bool sfg_ReadSysReg();

// The connection string for a connector code and the database's host,
// database, user and password.
std::string sfg_BuildConnectionStr(const std::string& xDBConnector, const std::string& xHost,
                                   const std::string& xDBase, const std::string& xUser, const std::string& xPswd);

// Shows the modal system-error report, then empties gErrorMsg and
// gErrorComment. A code "&" + number takes its message and suggestion from
// the suite's error texts; a code "&" with no whole number raises ConversionError.
void sfg_ErrorDlg(const std::string& xErrorNo, const std::string& xMessage, const std::string& xPrgName,
                  const std::string& xRoutine);

// Looks error xErrorNo of gSuite up in the common database: true with its
// message in gErrorMsg and its comment in gErrorComment.
bool sfg_GetErrorMessage(std::int32_t xErrorNo);

// Clears scratch values: "S", "I", "D" or "B" one group, "" all of them.
void sfg_ResetParamFields(const std::string& xType);

// Appends one statement to gSQL as a line ending in " ;"; xFunction "NEW"
// (any letter case) empties gSQL first. Always true.
bool sfg_AddSQL(std::string xSQL, const std::string& xFunction);

// Empties gSQL.
void sfg_ClearSQL();

// SQL batch buffer 1 (gSQL) or, for any other number, gSQL2.
TLineList& sfg_SQLBuffer(int xMemoNo);

// The common database server's current date as text in the suite's date
// form, or "Not Found" after reporting why it could not be read.
std::string sfg_GetServerDate();

// The common database server's date plus xAddDays days as yyyy/mm/dd.
// Raises ConversionError "'Not Found' is not a valid date" when the server
// date cannot be read.
std::string sfg_Date(std::int32_t xAddDays);

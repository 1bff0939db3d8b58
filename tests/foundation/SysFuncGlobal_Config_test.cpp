/*
 * Tests sfg_ReadSysReg, which reads an INI-style machine configuration file into globals, and
 * sfg_BuildConnectionStr. The fixture points CORVANE_DRIVE_C at a temporary folder that serves as
 * drive C, restoring any earlier value after the test. It fills each global with a "before-"
 * marker so a test can tell what the reader wrote. kKeys gives section, key, default and target
 * global for every key. It drives both the expected defaults and the snapshot that proves an
 * unfound file changes nothing.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "foundation/SysFuncGlobal.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// One configuration entry: its section and key in the file, the value expected when the key is
// absent, and the global the reader stores it in.
struct Key {
  const char* section;
  const char* key;
  const char* fallback;
  std::string* global;
};

// Every key of the machine configuration file with its default.
const Key kKeys[] = {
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
    {"HelpDevice", "BDActive", "N", &gBDActive},
    {"HelpDevice", "BDDeviceCode", "", &gBDDeviceCode},
    {"HelpDevice", "BDDeviceName", "", &gBDDeviceName},
};

// The two program-files folder names the reader searches, and the path below either one that holds
// MSHelp16.cnf; kBelow starts with "/" so it appends straight onto a folder name.
const std::string kX86 = "Program Files (x86)";
const std::string kPlain = "Program Files";
const std::string kBelow = "/Common Files/Microsoft Shared/MSHelp16";

// A drive C below a temporary folder, with the state start-up leaves before the read.
class ConfigFile : public ::testing::Test {
 protected:
  // The earlier value is saved for TearDown; setenv with 1 overwrites any existing value.
  void SetUp() override {
    const char* old = std::getenv("CORVANE_DRIVE_C");
    if (old != nullptr) savedRoot_ = old;
    setenv("CORVANE_DRIVE_C", drive.path().c_str(), 1);
    resetGlobals();
  }
  // Each global gets "before-" plus its key, so an untouched value shows which key it belongs to.
  // The four connectors are then set to SQLOLEDB.1, and gDBConnector is the fall-back for empty
  // connector values.
  void resetGlobals() {
    for (const auto& k : kKeys) *k.global = std::string("before-") + k.key;
    gDBConnector = gCRVConnector = gCmnConnector = gLocConnector = "SQLOLEDB.1";
    gSessionKEY = "Default";
  }
  // Puts the variable back, or removes it if it wasn't set, so later tests see the process's own
  // value.
  void TearDown() override {
    if (savedRoot_) {
      setenv("CORVANE_DRIVE_C", savedRoot_->c_str(), 1);
    } else {
      unsetenv("CORVANE_DRIVE_C");
    }
  }

  // Writes the configuration file below the named program-files folder.
  void write(const std::string& programFiles, const std::string& content) {
    const fs::path folder = drive.path() + programFiles + kBelow;
    fs::create_directories(folder);
    // Written in binary so \r\n line ends and leading bytes reach the file exactly as given.
    std::ofstream(folder / "MSHelp16.cnf", std::ios::binary) << content;
  }

  // Every global the reader may write, by name.
  static std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> out;
    // Names are Section.Key so keys shared by several sections, such as Host, stay apart.
    for (const auto& k : kKeys) out[std::string(k.section) + "." + k.key] = *k.global;
    out["gSessionKEY"] = gSessionKEY;
    return out;
  }

  testsupport::TempDir drive;

 private:
  // Empty when CORVANE_DRIVE_C was unset before the test.
  std::optional<std::string> savedRoot_;
};

// The (x86) folder wins when it holds the file. When (x86) exists without the file, a file below
// Program Files is not found. A folder named MSHelp16.cnf doesn't count. Whenever nothing is
// found, sfg_ReadSysReg returns false and no global changes.
TEST_F(ConfigFile, FolderTestsAndPrecedence) {
  struct Case {
    const char* name;
    std::vector<std::string> folders;  // created below the drive
    std::string fileIn;                // program-files folder holding the file, "" for none
    bool found;
  } cases[] = {
      {"only (x86)", {}, kX86, true},
      {"only Program Files", {}, kPlain, true},
      {"both, file below (x86)", {kPlain}, kX86, true},
      {"both, file only below Program Files", {kX86}, kPlain, false},
      {"(x86) without its shared folder", {kX86}, "", false},
      {"(x86) with shared folder but no MSHelp16", {kX86 + "/Common Files/Microsoft Shared"}, "", false},
      {"MSHelp16 without the file", {kX86 + kBelow}, "", false},
      {"MSHelp16.cnf is a folder", {kX86 + kBelow + "/MSHelp16.cnf"}, "", false},
      {"no program files at all", {}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both program-files folders are removed so each case starts from a bare drive.
    fs::remove_all(drive.path() + kX86);
    fs::remove_all(drive.path() + kPlain);
    for (const auto& f : c.folders) fs::create_directories(drive.path() + f);
    if (!c.fileIn.empty()) write(c.fileIn, "[Common]\nHost=SRV01\n");
    resetGlobals();
    const auto before = snapshot();

    EXPECT_EQ(sfg_ReadSysReg(), c.found);
    if (c.found) {
      EXPECT_EQ(gCmnHost, "SRV01");
    } else {
      EXPECT_EQ(snapshot(), before);
    }
  }
}

// A symbolic link whose target doesn't exist counts as no file, and the globals stay as they were.
TEST_F(ConfigFile, DanglingLinkInPlaceOfTheFileIsNotFound) {
  fs::create_directories(drive.path() + kX86 + kBelow);
  fs::create_symlink(drive.path() + "nowhere.cnf", drive.path() + kX86 + kBelow + "/MSHelp16.cnf");
  const auto before = snapshot();
  EXPECT_FALSE(sfg_ReadSysReg());
  EXPECT_EQ(snapshot(), before);
}

// Keys absent from the file take their kKeys default rather than keeping the "before-" marker.
// With no Till company or branch, the session key is a lone dash.
TEST_F(ConfigFile, OnlyCommonSectionGivesDefaultsEverywhereElse) {
  write(kX86, "[Common]\nConnector=SQLNCLI\nHost=SRV01\\SQL2019\nUser=sa\nPswd=secret\nDBName=CorvaneCMN\n");
  ASSERT_TRUE(sfg_ReadSysReg());
  EXPECT_EQ(gCmnConnector, "SQLNCLI");
  EXPECT_EQ(gCmnHost, "SRV01\\SQL2019");
  EXPECT_EQ(gCmnUser, "sa");
  EXPECT_EQ(gCmnPswd, "secret");
  EXPECT_EQ(gCmnDBName, "CorvaneCMN");
  for (const auto& k : kKeys) {
    if (std::string(k.section) == "Common") continue;
    SCOPED_TRACE(std::string(k.section) + "." + k.key);
    EXPECT_EQ(*k.global, k.fallback);
  }
  EXPECT_EQ(gSessionKEY, "-");
}

// Every key is written with a numbered value, with every second key name upper-cased and blanks
// around names and values, after three leading bytes and a ; comment line, using \r\n line ends.
// Each global must then hold its own number, so names match without case and the blanks are
// trimmed.
TEST_F(ConfigFile, EveryKeyReachesItsGlobal) {
  std::string content;
  std::string section;
  int n = 0;
  for (const auto& k : kKeys) {
    if (section != k.section) {
      section = k.section;
      content += "[" + section + "]\r\n";
    }
    // The file's names in another letter case, with blanks around them.
    std::string key = k.key;
    if (++n % 2 == 0) {
      for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    content += " " + key + " = value " + std::to_string(n) + "\r\n";
  }
  write(kX86, "\xEF\xBB\xBF; machine settings\r\n" + content);
  ASSERT_TRUE(sfg_ReadSysReg());
  n = 0;
  for (const auto& k : kKeys) {
    SCOPED_TRACE(std::string(k.section) + "." + k.key);
    EXPECT_EQ(*k.global, "value " + std::to_string(++n));
  }
  // Company and Branch are the 20th and 21st entries of kKeys, so their values join with a dash.
  EXPECT_EQ(gSessionKEY, "value 20-value 21");
}

// Section and key names match without case, and an empty value stays empty instead of taking the
// default. Only the first "=" splits, so the rest keeps its "=" and ";". Quotes are kept, a blank
// before "=" is ignored, and a later Common section still supplies keys.
TEST_F(ConfigFile, ValuesComeBackAsStored) {
  write(kX86,
        "[common]\nHOST=\npswd=a=b;c\n[Till]\nScaleBaudRate=\nScaleParity=\"Even\"\n"
        "[HelpDevice]\nBDActive =Y\n[Common]\nUser=second section\n");
  ASSERT_TRUE(sfg_ReadSysReg());
  EXPECT_EQ(gCmnHost, "");  // present and empty: no default
  EXPECT_EQ(gCmnPswd, "a=b;c");
  EXPECT_EQ(gScaleBaudRate, "");
  EXPECT_EQ(gScaleParity, "\"Even\"");
  EXPECT_EQ(gBDActive, "Y");
  EXPECT_EQ(gCmnUser, "second section");
}

// The session key is Company, a dash and Branch, each trimmed of blanks and tabs; a missing one
// adds nothing.
TEST_F(ConfigFile, SessionKeyFromCompanyAndBranch) {
  struct Case {
    const char* till;
    const char* key;
  } cases[] = {
      {"Company=001\nBranch=01\n", "001-01"},
      {"Company= 001\t\nBranch=01 \n", "001-01"},
      {"Company=001\n", "001-"},
      {"", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    resetGlobals();
    write(kX86, std::string("[Till]\n") + c.till);
    ASSERT_TRUE(sfg_ReadSysReg());
    EXPECT_EQ(gSessionKEY, c.key);
  }
}

// Only SvrCat equal to ALL in capitals, after trimming, is stored empty; other letter case or
// longer text is kept as written.
TEST_F(ConfigFile, ServerCategoryAllIsStoredEmpty) {
  struct Case {
    const char* value;
    const char* code;
  } cases[] = {{"ALL", ""}, {" ALL ", ""}, {"All", "All"}, {"all", "all"}, {"ALLX", "ALLX"}, {"OTSVR", "OTSVR"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    write(kX86, std::string("[Common]\nSvrCat=") + c.value + "\n");
    ASSERT_TRUE(sfg_ReadSysReg());
    EXPECT_EQ(gSvrCatCode, c.code);
  }
}

// An empty or blank Connector in Common or Till takes gDBConnector's value, which the second part
// shows by setting it to SQLODBC. Till's explicit SQLNCLI is kept.
TEST_F(ConfigFile, EmptyConnectorsFallBackToTheStoreConnector) {
  write(kX86, "[Common]\nConnector=\n[Local]\nConnector=  \n[Till]\nConnector=SQLNCLI\n");
  ASSERT_TRUE(sfg_ReadSysReg());
  EXPECT_EQ(gCmnConnector, "SQLOLEDB.1");
  EXPECT_EQ(gLocConnector, "SQLOLEDB.1");
  EXPECT_EQ(gCRVConnector, "SQLNCLI");

  // The fall-back is whatever the store connector holds.
  resetGlobals();
  gDBConnector = "SQLODBC";
  write(kX86, "[Common]\nConnector=\n[Till]\nConnector=\n");
  ASSERT_TRUE(sfg_ReadSysReg());
  EXPECT_EQ(gCmnConnector, "SQLODBC");
  EXPECT_EQ(gCRVConnector, "SQLODBC");
  EXPECT_EQ(gLocConnector, "SQLOLEDB.1");  // absent key: its default, no fall-back needed
}

// One input set for sfg_BuildConnectionStr with the exact string it must produce.
struct ConnectionCase {
  const char* name;
  const char* connector;
  const char* host;
  const char* db;
  const char* user;
  const char* pswd;
  const char* expected;
};

// Only the exact upper-case codes SQLODBC, SQLOLEDB, SQLNCLI, OLEDB and ADO get their own layout.
// Any other code, including SQLOLEDB.1, lower case, a trailing blank, empty or SQLite, goes
// trimmed into Provider in the generic layout, which has no Encrypt part. ODBC is trusted only
// when the trimmed user and password are both empty. Only SQLOLEDB and the generic layout add
// Command Timeout=0. Values are trimmed at the ends and inserted without escaping.
TEST(SfgBuildConnectionStr, EveryKind) {
  const ConnectionCase cases[] = {
      {"ODBC trusted", "SQLODBC", "SRV01", "CRV", "", "",
       "Driver={ODBC Driver 18 for SQL Server};Trusted_Connection=Yes;Initial Catalog=CRV;Keep Alive=Yes;"
       "Connection Timeout=60;Server=SRV01;Encrypt=Optional;"},
      {"ODBC blank user, no password: trusted", "SQLODBC", "SRV01", "CRV", "   ", "",
       "Driver={ODBC Driver 18 for SQL Server};Trusted_Connection=Yes;Initial Catalog=CRV;Keep Alive=Yes;"
       "Connection Timeout=60;Server=SRV01;Encrypt=Optional;"},
      {"ODBC log-in", "SQLODBC", "SRV01", "CRV", "sa", "pw",
       "Driver={ODBC Driver 18 for SQL Server};Uid=sa;Pwd=pw;Trusted_Connection=No;Initial Catalog=CRV;"
       "Keep Alive=Yes;Connection Timeout=60;Server=SRV01;Encrypt=Optional;"},
      {"ODBC blank user with password", "SQLODBC", "SRV01", "CRV", " ", "pw",
       "Driver={ODBC Driver 18 for SQL Server};Uid=;Pwd=pw;Trusted_Connection=No;Initial Catalog=CRV;"
       "Keep Alive=Yes;Connection Timeout=60;Server=SRV01;Encrypt=Optional;"},
      {"SQLOLEDB", "SQLOLEDB", "SRV01", "CRV", "sa", "pw",
       "Provider=MSOLEDBSQL;Persist Security Info=True;User ID=sa;Password=pw;Initial Catalog=CRV;"
       "Keep Alive=Yes;Connection Timeout=60;Command Timeout=0;Data Source=SRV01;Encrypt=Optional;"},
      {"SQLNCLI", "SQLNCLI", "SRV01", "CRV", "sa", "pw",
       "Provider=SQLNCLI11;Persist Security Info=True;User ID=sa;Password=pw;Initial Catalog=CRV;"
       "Keep Alive=Yes;Connection Timeout=60;Data Source=SRV01;Encrypt=Optional;"},
      {"OLEDB, empty password", "OLEDB", "SRV01", "CRV", "sa", "",
       "Provider=SQLOLEDB;Persist Security Info=True;User ID=sa;Password=;Initial Catalog=CRV;"
       "Keep Alive=Yes;Connection Timeout=60;Data Source=SRV01;Encrypt=Optional;"},
      {"ADO", "ADO", "SRV01", "CRV", "sa", "pw",
       "Data Source=SRV01;Initial Catalog=CRV;User ID=sa;Password=pw;Encrypt=Optional;"},
      {"default connector is a provider", "SQLOLEDB.1", "SRV01", "CRV", "sa", "pw",
       "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Password=pw;Initial Catalog=CRV;"
       "Keep Alive=Yes;Connection Timeout=60;Command Timeout=0;Data Source=SRV01;"},
      {"lower-case code is a provider", "sqlodbc", "SRV01", "CRV", "", "",
       "Provider=sqlodbc;Persist Security Info=True;User ID=;Password=;Initial Catalog=CRV;"
       "Keep Alive=Yes;Connection Timeout=60;Command Timeout=0;Data Source=SRV01;"},
      {"code with a trailing blank is a provider, written trimmed", "SQLODBC ", "SRV01", "CRV", "", "",
       "Provider=SQLODBC;Persist Security Info=True;User ID=;Password=;Initial Catalog=CRV;"
       "Keep Alive=Yes;Connection Timeout=60;Command Timeout=0;Data Source=SRV01;"},
      {"empty code", "", "", "", "", "",
       "Provider=;Persist Security Info=True;User ID=;Password=;Initial Catalog=;"
       "Keep Alive=Yes;Connection Timeout=60;Command Timeout=0;Data Source=;"},
      {"values trimmed at the ends only", "SQLOLEDB", "  SRV01\\SQL 2019\t", " My DB ", " sa ", "\tp w\r",
       "Provider=MSOLEDBSQL;Persist Security Info=True;User ID=sa;Password=p w;Initial Catalog=My DB;"
       "Keep Alive=Yes;Connection Timeout=60;Command Timeout=0;Data Source=SRV01\\SQL 2019;Encrypt=Optional;"},
      {"no escaping of ; and =", "ADO", "h", "d", "u=1", "p;q",
       "Data Source=h;Initial Catalog=d;User ID=u=1;Password=p;q;Encrypt=Optional;"},
      {"SQLite, as the tests open their files", "SQLite", "/tmp/x/", "common.db", "", "",
       "Provider=SQLite;Persist Security Info=True;User ID=;Password=;Initial Catalog=common.db;"
       "Keep Alive=Yes;Connection Timeout=60;Command Timeout=0;Data Source=/tmp/x/;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sfg_BuildConnectionStr(c.connector, c.host, c.db, c.user, c.pswd), c.expected);
  }
}

}  // namespace

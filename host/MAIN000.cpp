#include "host/MAIN000.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>

#include "foundation/DataCMN.h"
#include "foundation/DataCRV.h"
#include "foundation/SysFuncCorvane.h"
#include "foundation/SysFuncGlobal.h"
#include "foundation/SysLoadCommon.h"
#include "foundation/SysMachine.h"
#include "foundation/SysServerUtils.h"
#include "foundation/SysServiceLogIn.h"
#include "foundation/ui/StatusBarDisplay.h"
#include "platform/system/Clock.h"
#include "platform/system/Errors.h"
#include "platform/system/Files.h"
#include "platform/system/Text.h"
#include "platform/ui/Presenter.h"
#include "rewards/SysORVControl.h"

namespace text = platform::text;
using platform::ui::TLogView;
using platform::ui::TStatusBar;
using platform::ui::TStringGrid;
using platform::ui::TTimer;

namespace {

const char* const kCaption = "Orvanta Rewards Upload Service";
const QColor kHeaderBlue(0x1F, 0x3A, 0x68);
const QColor kFooterBlue(0x3A, 0x5E, 0xA4);

void processMessages() { platform::ui::presenter().processMessages(); }

void writeLog(const std::string& xMessage, TLogDirection xDirection = ldNone) {
  syss_ORVWriteMemo(xMessage, lmtInformation, xDirection);
}

bool headless() { return QGuiApplication::platformName() == QStringLiteral("offscreen"); }

// The application's default error report: a modal message box with the error's text.
void Application_ShowException(const std::string& xMessage) {
  std::string caption = text::trim(gEXETitle);
  if (caption.empty()) caption = kCaption;
  platform::ui::presenter().showMessageBox(caption, xMessage, platform::ui::MessageKind::Error);
}

// The digits of a version with its points removed, without leading zeros;
// empty when what is left is not made of digits only.
std::optional<std::string> versionNumber(const std::string& xVersion) {
  std::string digits;
  for (char c : xVersion) {
    if (c == '.') continue;
    if (c < '0' || c > '9') return std::nullopt;
    digits += c;
  }
  if (digits.empty()) return std::nullopt;
  const auto first = digits.find_first_not_of('0');
  return first == std::string::npos ? std::string("0") : digits.substr(first);
}


// hh:mm:ss with hours 00 to 23 and minutes and seconds 00 to 59.
bool isTimeOfDay(const std::string& s) {
  if (s.size() != 8 || s[2] != ':' || s[5] != ':') return false;
  for (int i : {0, 1, 3, 4, 6, 7}) {
    if (s[static_cast<std::size_t>(i)] < '0' || s[static_cast<std::size_t>(i)] > '9') return false;
  }
  return s.substr(0, 2) <= "23" && s[3] <= '5' && s[6] <= '5';
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The timer interval of a polling interval in seconds.
int timerInterval(std::int32_t xSeconds) {
  std::int32_t milliseconds = 0;
  if (__builtin_mul_overflow(xSeconds, 1000, &milliseconds)) throw platform::OverflowError();
  // A timer of 0 ms never ticks: polling would end after the first pass.
  if (milliseconds <= 0) {
    throw platform::Error("Invalid polling interval: " + std::to_string(xSeconds) + " seconds");
  }
  return milliseconds;
}

// Linux keeps no per-user date and number formats for the service to set;
// the process works in the C locale, which reads and writes numbers with a
// point and no thousands separator whatever the environment asks for. The
// suite's dates and times are written by its own functions (sfg_Date, sfg_Time).
void applyProcessFormats() {
  std::setlocale(LC_NUMERIC, "C");
  std::setlocale(LC_TIME, "C");
  QLocale::setDefault(QLocale::c());
}

// The logo in the header band: a gold star on a round badge, kept square and centred.
class TLogo : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal size = qMin(width(), height()) - 6;
    if (size <= 0) return;
    const QRectF badge((width() - size) / 2.0, (height() - size) / 2.0, size, size);
    QRadialGradient ground(badge.center(), size / 2);
    ground.setColorAt(0, QColor(0x4F, 0x8E, 0xD8));
    ground.setColorAt(1, QColor(0x16, 0x3C, 0x7A));
    p.setPen(QPen(QColor(0xE8, 0xC5, 0x4A), 2));
    p.setBrush(ground);
    p.drawEllipse(badge);

    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
      const qreal radius = (i % 2 == 0 ? 0.36 : 0.15) * size;
      const qreal angle = (-90.0 + 36.0 * i) * M_PI / 180.0;
      const QPointF point(badge.center().x() + radius * std::cos(angle),
                          badge.center().y() + radius * std::sin(angle));
      if (i == 0) {
        star.moveTo(point);
      } else {
        star.lineTo(point);
      }
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(0x9A, 0x70, 0x10), 1));
    p.setBrush(QColor(0xF5, 0xC8, 0x30));
    p.drawPath(star);
  }
};

QWidget* band(QWidget* parent, const QColor& colour, int height) {
  auto* w = new QWidget(parent);
  w->setAutoFillBackground(true);
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, colour);
  w->setPalette(palette);
  w->setFixedHeight(height);
  return w;
}

QPushButton* footerButton(const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setFixedSize(99, 30);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

std::optional<int> CompareVersions(const std::string& xVersion, const std::string& xSystemVersion) {
  const auto own = versionNumber(xVersion);
  const auto recorded = versionNumber(xSystemVersion);
  if (!own || !recorded) return std::nullopt;
  // Whole numbers of any length: the longer is the larger, else the digits decide.
  if (own->size() != recorded->size()) return own->size() < recorded->size() ? -1 : 1;
  const int order = own->compare(*recorded);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// TfrmMAIN000

// Marks start-up or a tick as running. When the window was closed meanwhile,
// the work grids are freed and the connections closed once it has ended, so
// that nothing pulls them away from under the steps that use them.
class TfrmMAIN000::Busy {
 public:
  explicit Busy(TfrmMAIN000& window) : window_(window) { ++window_.iBusy; }
  ~Busy() {
    if (--window_.iBusy > 0 || !window_.lFormClosed) return;
    try {
      window_.DestroyGlobalGrids();
      window_.CloseConnections();
    } catch (const std::exception&) {
      // the program is ending; a connection that fails to close goes with it
    }
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  TfrmMAIN000& window_;
};

TfrmMAIN000::TfrmMAIN000(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QString::fromLatin1(kCaption));
  setFont(QFont(QStringLiteral("Segoe UI"), 9));
  resize(630, 462);

  MainTimer = new TTimer(this);
  MainTimer->setInterval(5000);

  // Header band with the logo and the store being processed.
  pnlHeader = band(this, kHeaderBlue, 60);
  Image1 = new TLogo(pnlHeader);
  Image1->setFixedWidth(60);
  lblBranch = new QLabel(QStringLiteral("Branch: Demo Supermarket"), pnlHeader);
  QFont branchFont(QStringLiteral("Verdana"), 12);
  branchFont.setBold(true);
  lblBranch->setFont(branchFont);
  QPalette branchPalette = lblBranch->palette();
  branchPalette.setColor(QPalette::WindowText, Qt::white);
  lblBranch->setPalette(branchPalette);

  // The pages: the log and the store list.
  pgMain = new QTabWidget(this);
  pgPage0 = new QWidget(pgMain);
  memNotes = new TLogView(pgPage0);
  pgPage1 = new QWidget(pgMain);
  grdStores = new TStringGrid(8, 2, pgPage1);
  grdStores->cells().setCaptions({"Company", "Branch", "Store Name"});
  const int widths[] = {62, 67, 267, 64, 64, 64, 64, 64};
  for (int col = 0; col < 8; ++col) grdStores->cells().setColWidth(col, widths[col]);
  grdStores->refresh();
  pgMain->addTab(pgPage0, QStringLiteral("Processors"));
  pgMain->addTab(pgPage1, QStringLiteral("Stores"));

  // Footer band with the buttons.
  pnlFooter = band(this, kFooterBlue, 44);
  btnStart = footerButton(QStringLiteral(" &Start"), pnlFooter);
  btnStop = footerButton(QStringLiteral(" &Stop"), pnlFooter);
  btnClose = footerButton(QStringLiteral("  &Close "), pnlFooter);

  // Status bar: screen code, interval, version.
  StatusBar1 = new TStatusBar(3, this);
  StatusBar1->setPanelStyle(0, TStatusBar::PanelStyle::HTMLText);
  StatusBar1->setPanelStyle(2, TStatusBar::PanelStyle::HTMLText);
  QLabel* screenCode = StatusBar1->panel(0);
  screenCode->setText(QStringLiteral("<b>MAIN000</b>"));
  screenCode->setFixedWidth(88);
  screenCode->setAutoFillBackground(true);
  QPalette dark = screenCode->palette();
  dark.setColor(QPalette::Window, QColor(64, 64, 64));
  dark.setColor(QPalette::WindowText, Qt::white);
  screenCode->setPalette(dark);
  StatusBar1->panel(1)->setFixedWidth(371);

  // Layout.
  auto* header = new QHBoxLayout(pnlHeader);
  header->setContentsMargins(6, 0, 10, 0);
  header->addWidget(Image1);
  header->addWidget(lblBranch, 1);

  auto* logPage = new QVBoxLayout(pgPage0);
  logPage->setContentsMargins(0, 0, 0, 0);
  logPage->addWidget(memNotes);
  auto* storePage = new QVBoxLayout(pgPage1);
  storePage->setContentsMargins(0, 0, 0, 0);
  storePage->addWidget(grdStores);

  auto* footer = new QHBoxLayout(pnlFooter);
  footer->setContentsMargins(10, 0, 10, 0);
  footer->addWidget(btnStart);
  footer->addWidget(btnStop);
  footer->addStretch(1);
  footer->addWidget(btnClose);

  auto* window = new QVBoxLayout(this);
  window->setContentsMargins(0, 0, 0, 0);
  window->setSpacing(0);
  window->addWidget(pnlHeader);
  window->addWidget(pgMain, 1);
  window->addWidget(pnlFooter);
  window->addWidget(StatusBar1);

  // Events.
  MainTimer->OnTimer = [this] { Guarded([this] { MainTimerTimer(MainTimer); }); };
  connect(btnStart, &QPushButton::clicked, this, [this] { Guarded([this] { btnStartClick(btnStart); }); });
  connect(btnStop, &QPushButton::clicked, this, [this] { Guarded([this] { btnStopClick(btnStop); }); });
  connect(btnClose, &QPushButton::clicked, this, [this] { Guarded([this] { btnCloseClick(btnClose); }); });
  StatusBar1->OnDrawPanel = [this](TStatusBar* bar, QPainter& canvas, int panel, const QRect& rect) {
    StatusBar1DrawPanel(bar, canvas, TStatusPanel{panel, false}, rect);
  };

  // Offscreen nobody sees the window: it paints nothing.
  if (headless()) setUpdatesEnabled(false);
}

TfrmMAIN000::~TfrmMAIN000() {
  MainTimer->setEnabled(false);
  syss_LogSink = nullptr;
}

void TfrmMAIN000::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (lShown) return;
  lShown = true;
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  // Start-up runs from the message loop once the window is on the screen.
  QTimer::singleShot(0, this, [this] { FormShow(this); });
}

void TfrmMAIN000::closeEvent(QCloseEvent* event) {
  TCloseAction action = TCloseAction::caHide;
  Guarded([this, &action] { FormClose(this, action); });
  if (action == TCloseAction::caNone) {
    event->ignore();
  } else {
    event->accept();
  }
}

void TfrmMAIN000::FormShow(QObject* Sender) {
  const Busy busy(*this);
  try {
    // The window keeps the most recent lines; standard output gets them all.
    memNotes->setMaximumBlockCount(static_cast<int>(std::min<std::size_t>(syss_LogLineLimit, INT_MAX)));
    syss_LogSink = [this](const std::string& line) {
      // A carriage return inside a message starts a new line of the log.
      QString shown = QString::fromStdString(line);
      shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
      memNotes->appendPlainText(shown);
      if (headless()) std::cout << shown.toStdString() << std::endl;
    };

    applyProcessFormats();

    gSuite = "CORVANE";
    gUserCode = "PELDRA";

    const std::string exe = platform::files::executablePath();
    gEXEName = exe.substr(exe.rfind('/') + 1);

    sfg_InitGlobalVars();

    gSvrName = "OTSVR";
    sSvrCatCode = "OTSVR";
    sSvrAuto = "AUTO";
    lStopProcesses = false;

    if (!ReadProcessingWindow()) {
      EndStartUp();
      return;
    }

    if (!sfg_ReadSysReg()) {
      sfg_ErrorDlg("000-001",
                   "This machine is NOT set up to use the Corvane Suite.\r\r"
                   "The machine configuration file MSHelp16.cnf was not found.",
                   "MAIN000", "FormShow");
      EndStartUp();
      return;
    }

    if (!cData->ConnectDB_Common()) {
      EndStartUp();
      return;
    }
    writeLog("Connected to Common DB");
    if (lFormClosed) return;

    gEXETitle = slc_GetEXETitle(gEXEName);
    // The title names the application; it is not added to the window captions.
    QCoreApplication::setApplicationName(QString::fromStdString(gEXETitle));

    gVersion = sm_Version();

    if (!Check_EXE_Version()) {
      sfg_ErrorDlg("999999", "Version Checking Error" + gErrorMsg, "MAIN000", "FormShow");
      EndStartUp();
      return;
    }

    gCO = sDefCO;
    gBranch = sDefBranch;

    if (!Read_Services()) {
      EndStartUp();
      return;
    }

    cData->Disconnect_Common();

    StatusBar1->panel(1)->setText(QString::fromStdString("Interval : " + std::to_string(sInterval) + " Secs"));
    QLabel* version = StatusBar1->panel(2);
    version->setText(QString::fromStdString("Version : " + gVersion));
    version->setFixedWidth(version->sizeHint().width() + 16);

    pgMain->setCurrentWidget(pgPage0);

    writeLog("Press Start to Begin Server");
    if (lFormClosed) return;

    if (text::upperAscii(sSvrAuto) == "AUTO") btnStartClick(Sender);
  } catch (const std::exception& e) {
    // An error that no step catches (an unreadable server date, say) ends start-up too.
    Application_ShowException(platform::errorText(e));
    EndStartUp();
  }
}

// The daily processing window: all day, or CORVANE_START_TIME to
// CORVANE_END_TIME when both are set. Anything else is refused.
bool TfrmMAIN000::ReadProcessingWindow() {
  const std::string start = environment("CORVANE_START_TIME");
  const std::string end = environment("CORVANE_END_TIME");
  std::string problem;
  if (start.empty() && end.empty()) {
    sCrvStartTime = "00:00:00";
    sCrvEndTime = "23:59:59";
    return true;
  }
  if (start.empty() || end.empty()) {
    problem = "Set both CORVANE_START_TIME and CORVANE_END_TIME, or neither of them.";
  } else if (!isTimeOfDay(start)) {
    problem = "CORVANE_START_TIME must be a time of day as hh:mm:ss, not \"" + start + "\".";
  } else if (!isTimeOfDay(end)) {
    problem = "CORVANE_END_TIME must be a time of day as hh:mm:ss, not \"" + end + "\".";
  } else if (start > end) {
    problem = "CORVANE_START_TIME (" + start + ") is later than CORVANE_END_TIME (" + end + ").";
  } else {
    sCrvStartTime = start;
    sCrvEndTime = end;
    return true;
  }
  platform::ui::presenter().showMessageDialog(platform::ui::MessageKind::Error,
                                              "The daily processing window is not valid.\r\r" + problem);
  return false;
}

// Runs an event handler. An error that escapes it goes to the default error
// report; with a display the service then stays halted until someone closes
// it, while offscreen, where nobody would, the program ends with status 1 so
// that a service manager can start it again.
template <typename Handler>
void TfrmMAIN000::Guarded(Handler&& handler) {
  try {
    handler();
    return;
  } catch (const std::exception& e) {
    Application_ShowException(platform::errorText(e));
  } catch (...) {
    Application_ShowException("Unknown error");
  }
  if (headless()) EndInFailure();
}

// Offscreen, after an error that nobody would see: the window closes and the
// program ends with status 1.
void TfrmMAIN000::EndInFailure() {
  lEndsInFailure = true;
  if (!lFormClosed) close();
  // Also when the window could not close.
  QCoreApplication::exit(1);
}

// A failed start-up: the window closes and the program ends.
void TfrmMAIN000::EndStartUp() {
  lEndsInFailure = true;
  sfg_SetCursor("RESET");
  close();
}

bool TfrmMAIN000::Check_EXE_Version() {
  gErrorMsg.clear();
  std::string systemVersion = "0.0.0";
  const std::string program = slc_ProgramName(gEXEName);

  auto& query = cData->vcLoadQuery1;
  query.close();
  query.clearSQL();
  query.addSQL("SELECT [Version], [Description] ");
  query.addSQL("  FROM [vcVersions] ");
  query.addSQL(" WHERE [PgmName] = " + text::quoted(program));
  try {
    query.open();
    if (query.isEmpty()) {
      query.close();
      gErrorMsg = "No VERSION Data Found for Program : " + program;
      return false;
    }
    query.first();
    systemVersion = query.fieldByName("Version").asString();
    if (text::trim(gEXETitle).empty()) gEXETitle = query.fieldByName("Description").asString();
  } catch (const std::exception& e) {
    query.close();
    sfg_ErrorDlg("900004", std::string("SQL Error on Table: vcVersions :-\r") + platform::errorText(e), "MAIN000",
                 "Check_EXE_Version");
    return false;
  }
  query.close();
  gSystemVersion = systemVersion;

  const auto order = CompareVersions(gVersion, gSystemVersion);
  if (!order) {
    gErrorMsg = ": the versions cannot be compared (This Program : " + gVersion + ", System Version : " +
                gSystemVersion + ")";
    return false;
  }
  if (*order < 0) {
    platform::ui::presenter().showMessageDialog(platform::ui::MessageKind::Error,
                                                "This Program is Older than the System Version.\r\n\r\n"
                                                "System Version : " +
                                                    gSystemVersion + "\r\nThis Program : " + gVersion);
    return false;
  }

  sfg_AddSQL("UPDATE vcVersions SET [Version] = " + text::quoted(gVersion) + ",[LastPCName] = " +
                 text::quoted(gPCName) + ",[Lastupd] = " + text::quoted(sfg_Date(0)) +
                 " WHERE [PgmName] = " + text::quoted(program),
             "NEW");
  return cData->cmn_ExecSQL();
}

bool TfrmMAIN000::Read_Services() {
  using platform::ui::MessageKind;
  auto& screen = platform::ui::presenter();
  sSvrCount = 0;
  sSvrCatDesc.clear();

  auto& query = cData->vcLoadQuery1;
  query.close();
  query.clearSQL();
  query.addSQL("SELECT * FROM vcSvrCategory WITH (NOLOCK)");
  query.addSQL(" WHERE [Suite] = " + text::quoted(gSuite));
  query.addSQL(" AND [SvrCatCode] = " + text::quoted(sSvrCatCode));
  try {
    query.open();
    if (query.isEmpty()) {
      screen.showMessageDialog(MessageKind::Error, "Server Category: " + sSvrCatCode + " NOT FOUND");
      query.close();
      return false;
    }
    query.first();
    sSvrCatDesc = query.fieldByName("SvrCatDesc").asString();
  } catch (const std::exception& e) {
    sfg_ErrorDlg("000-02", std::string("SQL Error reading Table: vcSvrCategory :-\r") + platform::errorText(e),
                 "MAIN000", "Read_Services");
    query.close();
    return false;
  }
  query.close();

  query.clearSQL();
  query.addSQL("SELECT COUNT(*) AS Recs ");
  query.addSQL(" FROM vcServices WITH (NOLOCK)");
  query.addSQL(" WHERE [Suite] = " + text::quoted(gSuite));
  query.addSQL("  AND [SvrCatCode] = " + text::quoted(sSvrCatCode));
  query.addSQL("  AND [SvrName] = " + text::quoted(gSvrName));
  try {
    query.open();
    sSvrCount = query.fieldByName("Recs").asInteger();
    query.close();
  } catch (const std::exception& e) {
    screen.showMessageDialog(MessageKind::Error,
                             std::string("SQL Error on Table: vcServices :-\r") + platform::errorText(e));
    query.close();
    return false;
  }

  if (sSvrCount == 0) {
    screen.showMessageDialog(MessageKind::Error, "There are NO Services defined for Category : " + sSvrCatCode);
    return false;
  }

  auto& services = cData->qryServices;
  services.close();
  services.clearSQL();
  services.addSQL("SELECT T0.*, T1.[DisplayName] ");
  services.addSQL(" FROM vcServices T0 WITH (NOLOCK) ");
  services.addSQL(" LEFT JOIN vcSettings T1 WITH (NOLOCK) ");
  services.addSQL(" ON T1.[DefCo] = T0.[DefCO] ");
  services.addSQL(" AND T1.[DefBranch] = T0.[DefBranch] ");
  services.addSQL(" AND T1.[SvrCatCode] = T0.[SvrCatCode]");
  services.addSQL(" WHERE T0.[Suite] = " + text::quoted(gSuite));
  services.addSQL("  AND T0.[SvrCatCode] = " + text::quoted(sSvrCatCode));
  services.addSQL("  AND T0.[SvrName] = " + text::quoted(gSvrName));
  services.addSQL(" ORDER BY T0.[DefCO], T0.[DefBranch]");

  auto& grid = grdStores->cells();
  try {
    services.open();
    services.first();
    const auto interval = services.fieldByName("RunInterval0");
    sInterval = text::trim(interval.asString()).empty() ? 0 : interval.asInteger();

    while (!services.eof()) {
      if (!text::trim(grid.cell(0, 1)).empty()) grid.setRowCount(grid.rowCount() + 1);
      const int row = grid.rowCount() - 1;
      grid.setCell(0, row, services.fieldByName("DefCO").asString());
      grid.setCell(1, row, services.fieldByName("DefBranch").asString());
      grid.setCell(2, row, services.fieldByName("DisplayName").asString());
      grid.setCell(3, row, services.fieldByName("LocDBHost").asString());
      grid.setCell(4, row, services.fieldByName("LocDBDBase").asString());
      grid.setCell(5, row, services.fieldByName("LocDBUser").asString());
      grid.setCell(6, row, services.fieldByName("LocDBPswd").asString());
      grid.setCell(7, row, services.fieldByName("LocDBConnector").asString());
      services.next();
    }
  } catch (const std::exception& e) {
    grdStores->refresh();
    screen.showMessageDialog(MessageKind::Error,
                             std::string("SQL Error on Table: vcServices :-\r") + platform::errorText(e));
    services.close();
    return false;
  }
  grdStores->refresh();
  return true;
}

void TfrmMAIN000::btnStartClick(QObject*) {
  writeLog("Starting Service....", ldOut);
  btnStart->hide();
  btnStop->show();
  btnClose->hide();
  lStopProcesses = false;
  MainTimer->setEnabled(true);
  processMessages();
}

void TfrmMAIN000::btnStopClick(QObject*) {
  writeLog("Stopping service....", ldOut);
  lStopProcesses = true;
  writeLog("Service stopped", ldIn);
}

void TfrmMAIN000::MainTimerTimer(QObject*) {
  const Busy busy(*this);
  MainTimer->setEnabled(false);
  processMessages();
  if (lFormClosed) return;

  MainTimer->setInterval(timerInterval(sInterval));

  const std::string now = sfg_Time();
  if (now < sCrvStartTime || now > sCrvEndTime) {
    // After the end the window opens again at the next start.
    writeLog("Service synchronization paused until: " + sCrvStartTime);
    if (lFormClosed) return;
    MainTimer->setEnabled(true);
    processMessages();
    return;
  }
  Process_Servers();
  // Offscreen a pass in which stores failed and none was served finds what
  // they share broken, such as the common database: only a new start mends it.
  if (lStoreFailed && !lStoreServed && !lFormClosed) EndInFailure();
}

void TfrmMAIN000::Process_Servers() {
  auto& grid = grdStores->cells();
  sSvrCount = grid.rowCount() - 1;
  lStoreFailed = false;
  lStoreServed = false;
  int n = 0;
  const int rows = grid.rowCount();
  for (int row = 1; row < rows; ++row) {
    sSvrDefCO = grid.cell(0, row);
    sSvrDefBranch = grid.cell(1, row);
    sSvrDisplayName = grid.cell(2, row);
    sCrvHost = grid.cell(3, row);
    sCrvDBase = grid.cell(4, row);
    sCrvUser = grid.cell(5, row);
    sCrvPswd = grid.cell(6, row);
    sCrvDBConnector = grid.cell(7, row);

    gDBConnector = sCrvDBConnector;
    gDBHost = sCrvHost;
    gDBDBase = sCrvDBase;
    gDBUser = sCrvUser;
    gDBPswd = sCrvPswd;
    gDBDisplayName = sSvrDisplayName;
    sli_DBDefCO = sSvrDefCO;
    sli_DBDefBranch = sSvrDefBranch;
    sli_DBDisplayName = sSvrDisplayName;

    lblBranch->setText(QString::fromStdString(sSvrDefBranch + " - " + sSvrDisplayName));
    processMessages();
    if (lFormClosed) return;

    ++n;
    writeLog("------->> Processing Server: " + std::to_string(n) + " of " + std::to_string(sSvrCount));
    if (lFormClosed) return;

    const TStoreEnd end = headless() ? ServeStoreAlone() : ServeStore();
    if (end == TStoreEnd::seClosed) return;
    if (end == TStoreEnd::sePassedOver) continue;
    lStoreServed = true;

    writeLog("------->> Processing Server: " + std::to_string(n) + " / " + std::to_string(sSvrCount) + " ... DONE");
    writeLog(" ");
    writeLog("Service synchronization paused for: " + std::to_string(sInterval) + " seconds!");
    if (lFormClosed) return;

    Pause(sInterval);
    processMessages();
    if (lFormClosed) return;

    if (lStopProcesses) {
      MainTimer->setEnabled(false);
      btnStart->show();
      btnClose->show();
      btnStop->hide();
      return;
    }
  }
  MainTimer->setEnabled(true);
  processMessages();
}

// Connects, logs in to and exports the current store. A store whose
// connection or log-in fails is passed over.
TfrmMAIN000::TStoreEnd TfrmMAIN000::ServeStore() {
  const auto passedOver = [this] { return lFormClosed ? TStoreEnd::seClosed : TStoreEnd::sePassedOver; };
  if (!gData->ConnectDB_CRV(gDBConnector, gDBHost, gDBDBase, gDBUser, gDBPswd)) {
    writeLog(gErrorMsg);
    return passedOver();
  }
  if (lFormClosed) return TStoreEnd::seClosed;

  sfcrv_InitSystem();

  if (!sli_ServerLogIn()) {
    DestroyGlobalGrids();
    writeLog("Processing ERROR: " + gErrorMsg);
    return passedOver();
  }
  if (lFormClosed) return TStoreEnd::seClosed;

  Process_StoreTransactions();

  CloseStore();
  return lFormClosed ? TStoreEnd::seClosed : TStoreEnd::seCompleted;
}

// Offscreen a store whose database always fails the same way would end every
// start at that store: an error that escapes it is reported, on standard
// error and in the log, and the store is closed and passed over.
TfrmMAIN000::TStoreEnd TfrmMAIN000::ServeStoreAlone() {
  std::string error;
  try {
    return ServeStore();
  } catch (const std::exception& e) {
    error = platform::errorText(e);
  } catch (...) {
    error = "Unknown error";
  }
  Application_ShowException(error);
  lStoreFailed = true;
  if (lFormClosed) return TStoreEnd::seClosed;
  syss_ORVWriteMemo("Processing ERROR: " + error, lmtError, ldNone);
  if (lFormClosed) return TStoreEnd::seClosed;
  CloseStore();
  return lFormClosed ? TStoreEnd::seClosed : TStoreEnd::sePassedOver;
}

// Frees the store's work grids, closes its queries and disconnects it.
void TfrmMAIN000::CloseStore() {
  DestroyGlobalGrids();
  gData->Close_Query_CRV();
  gData->Disconnect_CRV();
}

void TfrmMAIN000::Process_StoreTransactions() {
  sysORV_CO = sSvrDefCO;
  sysORV_Branch = sSvrDefBranch;
  sysORV_ProcessTransactionBatch();
}

void TfrmMAIN000::DestroyGlobalGrids() {
  for (auto* grid : {&grdHQTriggers, &grdVATRate, &grdPostGL, &grdParams, &grdAccess, &grdCRDAllocs, &grdCRDBalAging,
                     &grdCCYTxans, &grdEODDates, &grdOTLStats, &grdRepAccess}) {
    grid->reset();
  }
}

// Waits xSeconds while the window keeps handling its events; ends at once
// when the window is closed.
void TfrmMAIN000::Pause(std::int32_t xSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + xSeconds * platform::pauseSecond();
  while (!lFormClosed) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) break;
    processMessages();
    platform::files::sleepMs(std::min<long long>(left, 20));
  }
}

void TfrmMAIN000::CloseConnections() {
  if (gData) {
    gData->Close_Query_CRV();
    gData->CloseDB_CRV();
  }
  if (cData) {
    cData->Close_Query_Common();
    cData->CloseDB_Common();
  }
}

void TfrmMAIN000::btnCloseClick(QObject*) {
  processMessages();
  if (gData && iBusy == 0) gData->CloseDB_CRV();
  close();
}

void TfrmMAIN000::FormClose(QObject*, TCloseAction& Action) {
  MainTimer->setEnabled(false);
  // Start-up or a pass still on the stack closes them when it has ended.
  if (iBusy == 0) CloseConnections();
  // The owner frees the window once the message loop has ended.
  Action = TCloseAction::caFree;
  lFormClosed = true;
  QCoreApplication::exit(lEndsInFailure ? 1 : 0);
}

void TfrmMAIN000::StatusBar1DrawPanel(TStatusBar*, QPainter& Canvas, const TStatusPanel& Panel, const QRect& Rect) {
  sfg_StatusBarDisplay(Canvas, Panel, Rect);
}

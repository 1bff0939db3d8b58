#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/qt/Controls.h"

class QLabel;
class QPainter;
class QPushButton;
class QRect;
class QTabWidget;
struct TStatusPanel;

enum class TCloseAction { caNone, caHide, caFree };

// The service window: start-up, the store list, the polling timer and the
// per-store cycle, with its running log.
class TfrmMAIN000 : public QWidget {
 public:
  explicit TfrmMAIN000(QWidget* parent = nullptr);
  ~TfrmMAIN000() override;

  platform::ui::TTimer* MainTimer;
  QWidget* pnlHeader;
  QWidget* Image1;
  QLabel* lblBranch;
  QWidget* pnlFooter;
  QPushButton* btnStart;
  QPushButton* btnStop;
  QPushButton* btnClose;
  platform::ui::TStatusBar* StatusBar1;
  QTabWidget* pgMain;
  QWidget* pgPage0;
  platform::ui::TLogView* memNotes;
  QWidget* pgPage1;
  platform::ui::TStringGrid* grdStores;

  void FormShow(QObject* Sender);
  void FormClose(QObject* Sender, TCloseAction& Action);
  void MainTimerTimer(QObject* Sender);
  void btnStartClick(QObject* Sender);
  void btnStopClick(QObject* Sender);
  void btnCloseClick(QObject* Sender);
  void StatusBar1DrawPanel(platform::ui::TStatusBar* StatusBar, QPainter& Canvas, const TStatusPanel& Panel, const QRect& Rect);

  // True once the window has been closed; nothing may use it any more.
  bool closed() const { return lFormClosed; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool Check_EXE_Version();
  bool Read_Services();
  void DestroyGlobalGrids();
  void Process_Servers();
  void Process_StoreTransactions();

  // How one store of a pass ended.
  enum class TStoreEnd { seCompleted, sePassedOver, seClosed };
  TStoreEnd ServeStore();
  TStoreEnd ServeStoreAlone();
  void CloseStore();
  void EndInFailure();

  class Busy;

  template <typename Handler>
  void Guarded(Handler&& handler);

  bool ReadProcessingWindow();
  void EndStartUp();
  void Pause(std::int32_t xSeconds);
  void CloseConnections();

  std::string sDefCO;
  std::string sDefBranch;
  std::string sCrvStartTime;
  std::string sCrvEndTime;
  std::string sCrvDBConnector;
  std::string sCrvHost;
  std::string sCrvDBase;
  std::string sCrvUser;
  std::string sCrvPswd;
  std::string sSvrCatCode;
  std::string sSvrAuto;
  std::string sSvrCatDesc;
  std::string sSvrDefCO;
  std::string sSvrDefBranch;
  std::string sSvrDisplayName;
  std::int32_t sInterval = 0;
  std::int32_t sSvrCount = 0;
  bool lStopProcesses = false;

  bool lShown = false;
  bool lFormClosed = false;
  bool lEndsInFailure = false;  // the program's status will be 1
  bool lStoreFailed = false;    // an error escaped a store of this pass
  bool lStoreServed = false;    // a store of this pass was served to the end
  int iBusy = 0;  // start-up or a tick is on the stack
};

// Compares two program versions by their digits alone, points removed:
// below 0 when xVersion is older than xSystemVersion, 0 when they are equal,
// above 0 when it is newer; empty when either is not digits and points.
std::optional<int> CompareVersions(const std::string& xVersion, const std::string& xSystemVersion);

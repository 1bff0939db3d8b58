#pragma once

#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/grid/TextGrid.h"

class QLabel;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QRect;
class QTabWidget;
struct TStatusPanel;

// The window's timer: while enabled it calls OnTimer every interval
// milliseconds. An interval of 0 never ticks.
class TTimer : public QObject {
 public:
  explicit TTimer(QObject* parent = nullptr);

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  int interval() const { return interval_; }
  // True while a tick is due: enabled with an interval above 0.
  bool active() const { return timer_.isActive(); }
  // Changing the interval of an enabled timer starts its countdown again.
  void setInterval(int milliseconds);

  std::function<void()> OnTimer;

 private:
  void restart();

  QTimer timer_;
  bool enabled_ = false;
  int interval_ = 1000;
};

// A read-only table view of a TextGrid: row 0 gives the column headers,
// rows 1 on are the rows of the view.
class TStringGrid : public QTableView {
 public:
  TStringGrid(int cols, int rows, QWidget* parent = nullptr);
  ~TStringGrid() override;

  platform::TextGrid& cells() { return cells_; }
  const platform::TextGrid& cells() const { return cells_; }
  // Shows the cells and column widths as they are now.
  void refresh();

 private:
  class Model;
  platform::TextGrid cells_;
  Model* model_;
};

// A status bar of fixed panels side by side. An owner-drawn panel is
// painted by OnDrawPanel; the others show their text.
class TStatusBar : public QWidget {
 public:
  enum class PanelStyle { Text, HTMLText, OwnerDraw };

  TStatusBar(int panelCount, QWidget* parent = nullptr);

  int panelCount() const { return static_cast<int>(panels_.size()); }
  QLabel* panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
  void setPanelStyle(int index, PanelStyle style);

  std::function<void(TStatusBar* StatusBar, QPainter& Canvas, const TStatusPanel& Panel, const QRect& Rect)>
      OnDrawPanel;

 private:
  class PanelLabel;
  std::vector<QLabel*> panels_;
};

enum class TCloseAction { caNone, caHide, caFree };

// The service window: start-up, the store list, the polling timer and the
// per-store cycle, with its running log.
class TfrmMAIN000 : public QWidget {
 public:
  explicit TfrmMAIN000(QWidget* parent = nullptr);
  ~TfrmMAIN000() override;

  TTimer* MainTimer;
  QWidget* pnlHeader;
  QWidget* Image1;
  QLabel* lblBranch;
  QWidget* pnlFooter;
  QPushButton* btnStart;
  QPushButton* btnStop;
  QPushButton* btnClose;
  TStatusBar* StatusBar1;
  QTabWidget* pgMain;
  QWidget* pgPage0;
  QPlainTextEdit* memNotes;
  QWidget* pgPage1;
  TStringGrid* grdStores;

  void FormShow(QObject* Sender);
  void FormClose(QObject* Sender, TCloseAction& Action);
  void MainTimerTimer(QObject* Sender);
  void btnStartClick(QObject* Sender);
  void btnStopClick(QObject* Sender);
  void btnCloseClick(QObject* Sender);
  void StatusBar1DrawPanel(TStatusBar* StatusBar, QPainter& Canvas, const TStatusPanel& Panel, const QRect& Rect);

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

  class Busy;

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
  bool lStartUpFailed = false;
  int iBusy = 0;  // start-up or a tick is on the stack
};

// Compares two program versions by their digits alone, points removed:
// below 0 when xVersion is older than xSystemVersion, 0 when they are equal,
// above 0 when it is newer; empty when either is not digits and points.
std::optional<int> CompareVersions(const std::string& xVersion, const std::string& xSystemVersion);

#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "platform/ui/Presenter.h"

class QAction;
class QLabel;
class QPushButton;
class QTextEdit;

// The modal "System Error" window: message, suggestions, the codes of the
// report and the program version.
class TfrmCMN001 : public QDialog {
 public:
  explicit TfrmCMN001(QWidget* parent = nullptr);

  // The report, copied into the controls when the window is shown.
  std::string xMessage;
  std::string xComment;
  std::string xPrgName;
  std::string xRoutine;
  std::string xErrorNo;
  std::string xLogMsg;
  std::string xVersion;

  QWidget* Image1;
  QWidget* AdvPanel1;
  QTextEdit* edMessage;
  QWidget* pnlComments;
  QLabel* cxLabel1;
  QTextEdit* memComment;
  QWidget* pnlCodes;
  QLabel* lblErrorNo;
  QLabel* lblPrgName;
  QLabel* lblRoutine;
  QLabel* lblLogMsg;
  QWidget* AdvPanel4;
  QPushButton* btnClose;
  QWidget* StatusBar1;
  std::array<QLabel*, 3> StatusPanels;
  QAction* acClose;

  void FormShow();
  void btnCloseClick();

  // Shows one report modally and returns when it has been closed; without a
  // suggestion the suggestions area is hidden and the window 320 pixels high.
  static void ShowReport(const platform::ui::ErrorReport& report);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

#pragma once

#include <string>

// The few hooks through which the core reaches the screen. The host installs
// the Qt presenter; tests install the recording one. Every call is modal: it
// returns when the user has closed what it showed.
namespace platform::ui {

enum class Cursor { Default, Busy, Hand, Sql };

enum class MessageKind { Error, Warning, Information };

// The content of the modal system-error report.
struct ErrorReport {
  std::string errorNo;
  std::string message;   // as shown: a carriage return, then the message
  std::string comment;   // as shown: a carriage return, then the suggestion
  std::string prgName;
  std::string routine;
  std::string logMsg;
  std::string version;
  bool showComments = true;  // false hides the suggestions area
};

class Presenter {
 public:
  virtual ~Presenter() = default;

  // Lets the window handle the events that are waiting, then returns.
  virtual void processMessages() = 0;

  // The system-error dialog.
  virtual void showErrorReport(const ErrorReport& report) = 0;

  // The toolkit's message dialog with one OK button.
  virtual void showMessageDialog(MessageKind kind, const std::string& text) = 0;

  // The operating system's message box with a caption and one OK button.
  virtual void showMessageBox(const std::string& caption, const std::string& text, MessageKind kind) = 0;

  virtual void setCursor(Cursor cursor) = 0;
};

// The installed presenter; without one, dialogs go to standard error.
Presenter& presenter();

// Installs a presenter (not owned; it must outlive its use). nullptr restores the default.
void setPresenter(Presenter* p);

// Presenter for a process that nobody watches: writes every dialog to
// standard error and closes it at once.
class StderrPresenter : public Presenter {
 public:
  void processMessages() override {}
  void showErrorReport(const ErrorReport& report) override;
  void showMessageDialog(MessageKind kind, const std::string& text) override;
  void showMessageBox(const std::string& caption, const std::string& text, MessageKind kind) override;
  void setCursor(Cursor) override {}
};

// Text of one dialog as StderrPresenter writes it, one line per field.
std::string describe(const ErrorReport& report);
const char* kindName(MessageKind kind);

}  // namespace platform::ui

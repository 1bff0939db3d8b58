#include "foundation/SysServerUtils.h"

#include "foundation/SysFuncGlobal.h"
#include "platform/system/Clock.h"
#include "platform/system/Utf8.h"
#include "platform/ui/Presenter.h"

TLogSink syss_LogSink;
std::size_t syss_LogLineLimit = 50000;

namespace {

void append(const std::string& line) {
  if (syss_LogSink) syss_LogSink(line);
}

}  // namespace

std::string syss_FormatLogLine(const std::string& xMessage, TLogMessageType LogMessageType,
                               TLogDirection LogDirection) {
  std::string line;
  switch (LogMessageType) {
    case lmtInformation: line = " "; break;
    case lmtWarning: line = "? "; break;
    case lmtError: line = "! "; break;
  }
  switch (LogDirection) {
    case ldNone: line += " "; break;
    case ldIn: line += "<- "; break;
    case ldOut: line += "-> "; break;
  }
  // The date is read before the time: a line just after midnight may carry
  // the old day's date with the new day's time.
  const auto date = platform::localNow();
  line += "[" + sfg_PADL(std::to_string(date.month), "0", 2) + "/" + sfg_PADL(std::to_string(date.day), "0", 2) + "-";
  line += sfg_Time() + "]  ";
  // A NUL byte is no text: standard output and the journal get U+FFFD instead.
  std::string scratch;
  return line + platform::utf8::withoutNul(xMessage, scratch);
}

void syss_WriteMemo(const std::string& xMessage, TLogMessageType LogMessageType, TLogDirection LogDirection) {
  const std::string line = syss_FormatLogLine(xMessage, LogMessageType, LogDirection);
  if (gEODLogs) {
    gEODLogs->push_back(line);
    while (gEODLogs->size() > syss_LogLineLimit) gEODLogs->pop_front();
  }
  append(line);
  platform::ui::presenter().processMessages();
}

void syss_ORVWriteMemo(const std::string& xMessage, TLogMessageType LogMessageType,
                       TLogDirection LogDirection) {
  append(syss_FormatLogLine(xMessage, LogMessageType, LogDirection));
  platform::ui::presenter().processMessages();
}

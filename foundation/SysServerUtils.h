#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The kind of a log line.
enum TLogMessageType : std::uint8_t { lmtInformation = 0, lmtWarning = 1, lmtError = 2 };

// The direction of a log line.
enum TLogDirection : std::uint8_t { ldNone = 0, ldIn = 1, ldOut = 2 };

// Receives each log line, in call order. The host sets it once at start-up.
using TLogSink = std::function<void(const std::string& line)>;
extern TLogSink syss_LogSink;

// How many lines the window's log and gEODLogs keep: the most recent ones,
// older lines leave from the top. 50,000 unless set.
extern std::size_t syss_LogLineLimit;

// One log line: kind and direction prefixes, "[MM/DD-hh:nn:ss]", two blanks, the message.
std::string syss_FormatLogLine(const std::string& xMessage, TLogMessageType LogMessageType,
                               TLogDirection LogDirection);

// Writes a line to gEODLogs (when it exists) and to the log sink, then lets
// the window handle its waiting events.
void syss_WriteMemo(const std::string& xMessage, TLogMessageType LogMessageType, TLogDirection LogDirection);

// As syss_WriteMemo, without the copy to gEODLogs.
void syss_ORVWriteMemo(const std::string& xMessage, TLogMessageType LogMessageType,
                       TLogDirection LogDirection);

/*
 * Creates and frees the five data module objects and supplies the connect suggestion text. It also
 * implements ExecBatch, which every module's ExecSQL shares. ExecBatch joins a buffer of SQL lines
 * into one command and runs it in a transaction. On failure it rolls back, writes the command to
 * the module's error file and reports it.
 */
#include "foundation/DataModules.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "foundation/DataCFG.h"
#include "foundation/DataCMN.h"
#include "foundation/DataCRV.h"
#include "foundation/DataSYS.h"
#include "foundation/DataTIL.h"
#include "foundation/SysFuncGlobal.h"
#include "platform/db/Database.h"
#include "platform/system/Errors.h"

void CreateDataModules() {
  cfgData = std::make_unique<TcfgData>();
  cData = std::make_unique<TcData>();
  gData = std::make_unique<TgData>();
  sData = std::make_unique<TsData>();
  tData = std::make_unique<TtData>();
}

void FreeDataModules() {
  tData.reset();
  sData.reset();
  gData.reset();
  cData.reset();
  cfgData.reset();
}

std::string ConnectSuggestion() {
  return "Run the Corvane Setup module to check the database settings of this machine.\r\r"
         " Check that the SQL Driver or the Host address is correct";
}

namespace {

// Replaces the error file with the command text. A file that cannot be
// written raises, with the database's error that made the batch fail.
void saveErrorFile(const std::string& path, const std::string& command, const std::string& error) {
  // Truncating means each failed batch overwrites the one saved before it.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << command << "\r\n";
  out.flush();
  if (!out) {
    throw platform::Error("Cannot create file \"" + path + "\". " + std::strerror(errno) +
                          "\rThe batch failed and was rolled back: " + error);
  }
}

}  // namespace

bool ExecBatch(const TBatchRun& run, std::vector<std::string>& xBuffer, int xMemoNo) {
  if (run.clearErrorFirst) gErrorMsg.clear();
  // An empty buffer runs nothing and leaves gErrorLogMsg untouched.
  if (xBuffer.empty()) return true;

  std::size_t size = 0;
  // Each line is followed by CR LF, hence the two extra bytes per line. For example, the lines "A
  // ;" and "B ;" reserve ten bytes.
  for (const auto& line : xBuffer) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : xBuffer) {
    text += line;
    text += "\r\n";
  }
  // The buffer is emptied before the run, so a failed batch is not sent again by the next call.
  xBuffer.clear();

  run.connection.beginTransaction();
  run.executor.close();
  run.executor.clearSQL();
  run.executor.addSQL(std::move(text));
  try {
    run.executor.execSQL();
    run.connection.commitTransaction();
  } catch (const std::exception& e) {
    const std::string error = platform::errorText(e);
    // A copy: the report's message loop may reuse the executor.
    const std::string failed = run.executor.sql().front();
    try {
      // A rollback that raises is ignored, so the error file and the report still follow.
      run.connection.rollbackTransaction();
    } catch (const std::exception&) {
      // the failed batch is discarded with the transaction either way
    }
    const std::string file = gEXEPath + run.errorFile;
    // reportBeforeFile sets the order. When the file comes first and cannot be written, the raise
    // skips the report.
    if (!run.reportBeforeFile) saveErrorFile(file, failed, error);
    run.report(error, xMemoNo);
    if (run.reportBeforeFile) saveErrorFile(file, failed, error);
    return false;
  }
  if (run.clearLogOnSuccess) gErrorLogMsg.clear();
  return true;
}

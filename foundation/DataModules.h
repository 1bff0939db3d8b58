#pragma once

#include <string>
#include <vector>

// Creates the data modules cfgData, cData, gData, sData and tData, in this
// order, with their connections closed. The program entry calls it once,
// after the main window; tests call it for each case.
void CreateDataModules();

// Frees the data modules in the reverse order of their creation.
void FreeDataModules();

// The suggestion shown when a store or common database cannot be opened.
std::string ConnectSuggestion();

namespace platform::db {
class Connection;
class Query;
}  // namespace platform::db

// How one data module runs a batch of SQL lines and reports its failure.
struct TBatchRun {
  platform::db::Connection& connection;
  platform::db::Query& executor;
  const char* errorFile;     // below gEXEPath, e.g. "SQL/SQLError-Corvane.TXT"
  bool clearErrorFirst;      // gErrorMsg emptied before the run
  bool reportBeforeFile;     // report the failure before saving the batch
  bool clearLogOnSuccess;    // gErrorLogMsg emptied after a commit
  // Shows the failure of the run; gets the database's error text.
  void (*report)(const std::string& error, int xMemoNo);
};

// Runs the lines of xBuffer as one command in one transaction: the buffer is
// emptied first whatever happens; on failure the transaction is rolled back,
// the command is saved to the module's error file and reported. True when the
// buffer was empty or the batch was committed. Beginning the transaction or
// preparing the command may raise; so may saving the error file, with the
// database's error text after its own.
bool ExecBatch(const TBatchRun& run, std::vector<std::string>& xBuffer, int xMemoNo);

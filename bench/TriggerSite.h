#pragma once

#include <string>

#include "tests/support/TestSupport.h"
#include "tools/standin/StandinServer.h"

// A store of the service for the benchmarks: SQLite store and common files in
// a temporary folder with pending triggers, each naming a document of the
// given number of lines, the data modules connected to them and the stand-in
// platform on 127.0.0.1 as the rewards platform.
class TriggerSite {
 public:
  // Undoes the write-back of a cycle: the triggers are pending again and
  // what the cycle wrote is blank, as seeded.
  static constexpr const char* kResetTriggers =
      "UPDATE SvrTrig SET Status = '0', ReturnMsg = '', APIRequest = '', APIResponse = '', ProcessDate = '', "
      "ProcessTime = '', ProcessUser = '', ProcessMacID = ''";

  TriggerSite(int triggers, int lines);
  ~TriggerSite();
  TriggerSite(const TriggerSite&) = delete;
  TriggerSite& operator=(const TriggerSite&) = delete;

  std::string storePath() const { return dir_.path() + "store.db"; }
  std::string commonPath() const { return dir_.path() + "common.db"; }
  standin::Server& platform() { return platform_; }

  // kResetTriggers on the service's store connection.
  void resetTriggers();

 private:
  testsupport::TempDir dir_;
  standin::Server platform_;
};

#pragma once

#include <cstdint>
#include <string>

// The trigger cycle of the rewards export for one store.

// Company and branch of the store to process, set by the host.
extern std::string sysORV_CO;
extern std::string sysORV_Branch;

// Sends the pending rewards triggers of the store as one batch and writes
// the outcome back to every selected trigger row.
void sysORV_ProcessTransactionBatch();

#pragma once

#include <string>

// Creates the data modules cfgData, cData, gData, sData and tData, in this
// order, with their connections closed. The program entry calls it once,
// after the main window; tests call it for each case.
void CreateDataModules();

// Frees the data modules in the reverse order of their creation.
void FreeDataModules();

// The suggestion shown when a store or common database cannot be opened.
std::string ConnectSuggestion();

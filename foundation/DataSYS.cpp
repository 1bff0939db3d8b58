/*
 * Defines sData, the pointer that CreateDataModules fills.
 */
#include "foundation/DataSYS.h"

std::unique_ptr<TsData> sData;

#include "foundation/DataModules.h"

#include "foundation/DataCFG.h"
#include "foundation/DataCMN.h"
#include "foundation/DataCRV.h"
#include "foundation/DataSYS.h"
#include "foundation/DataTIL.h"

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

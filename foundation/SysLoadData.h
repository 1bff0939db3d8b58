#pragma once

#include <cstdint>

// Number of the accounting period of gCO that lies xAPCnt places before xAP,
// counted down from the highest period numbered xAP or lower (which counts
// as 0); 0 when there is none or the lookup fails (after reporting it).
std::int32_t sld_GetPrevAP(std::int32_t xAP, std::int32_t xAPCnt);

#pragma once

#include <memory>

// The look-and-feel module: its images and styles belong to the windows
// (foundation/ui); here it only marks its place among the data modules.
class TsData {};

extern std::unique_ptr<TsData> sData;

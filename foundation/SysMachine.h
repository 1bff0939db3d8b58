#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Machine.h"

// Machine identity and program version as texts. None of these raises.

std::string sm_GetMACAddress();
// Address of the adapter with the given number (its position among the
// machine's adapters), or "Mac NOT Found".
std::string sm_GetAdapterInfo(std::uint8_t Lana);
std::string sm_GetSerialID();
std::string sm_GetPCName();
std::string sm_Get_Login_UserName();
std::string sm_GetIP();
std::string sm_Version();

// The forms the functions above return.
std::string sm_FormatAdapterAddress(const platform::machine::HardwareAddress& address);
std::string sm_FormatSerial(std::uint32_t serial);
// M.mm.rr of a version, or "0.0.0" after the failure message when there is none.
std::string sm_FormatVersion(const std::optional<platform::machine::FileVersion>& version);
// The adapter address of the first adapter, or the failure texts.
std::string sm_FirstAdapterAddress(const std::vector<platform::machine::Adapter>& adapters);
// The last of at most eleven addresses, or empty.
std::string sm_LastAddress(const std::vector<std::string>& addresses);

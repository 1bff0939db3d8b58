/*
 * Turns what the platform reports about the machine (network adapters, the volume serial of the
 * drive root, computer and log-in user names, host addresses, program version) into display texts.
 * Each public getter reads the platform once and passes the value to one of the sm_Format or
 * selection helpers, which hold the text layout and the fallback texts. The helpers take plain
 * values, so they can be called with any input, not only what this machine reports.
 */
#include "foundation/SysMachine.h"

#include <algorithm>
#include <cstdio>

#include "foundation/SysFuncGlobal.h"
#include "platform/system/Files.h"
#include "platform/system/Text.h"
#include "platform/ui/Presenter.h"

namespace machine = platform::machine;

// Each byte becomes two upper-case hex digits, joined by dashes: bytes 0x00, 0x1A, 0x2B give
// "00-1A-2B". An empty address gives "".
std::string sm_FormatAdapterAddress(const machine::HardwareAddress& address) {
  std::string out;
  for (std::size_t i = 0; i < address.size(); ++i) {
    // Two hex digits and the terminating NUL.
    char byte[3];
    std::snprintf(byte, sizeof(byte), "%02X", address[i]);
    if (i > 0) out += '-';
    out += byte;
  }
  return out;
}

// Eight hex digits, the high half first: 0x12AB34CD gives "12AB34CD". The buffer holds the eight
// digits and the NUL.
std::string sm_FormatSerial(std::uint32_t serial) {
  char buffer[9];
  std::snprintf(buffer, sizeof(buffer), "%04X%04X", serial >> 16, serial & 0xFFFFu);
  return buffer;
}

std::string sm_FormatVersion(const std::optional<machine::FileVersion>& version) {
  // No version: the error dialog is shown before the fallback text is returned.
  if (!version) {
    platform::ui::presenter().showMessageDialog(platform::ui::MessageKind::Error, "Get Program Version FAILED");
    return "0.0.0";
  }
  // Minor and release are padded to two digits: 3, 7, 12 gives "3.07.12".
  return std::to_string(version->major) + "." + sfg_PADL(std::to_string(version->minor), "0", 2) + "." +
         sfg_PADL(std::to_string(version->release), "0", 2);
}

std::string sm_FirstAdapterAddress(const std::vector<machine::Adapter>& adapters) {
  // The two failure texts differ: no adapters at all, or a first adapter without an address.
  if (adapters.empty()) return "MACAddress Not Found";
  const auto& first = adapters.front();
  return first.address ? sm_FormatAdapterAddress(*first.address) : "Mac NOT Found";
}

std::string sm_LastAddress(const std::vector<std::string>& addresses) {
  if (addresses.empty()) return {};
  // Only the first eleven addresses count: with 3 addresses index 2 is taken, with 15 addresses
  // index 10, the eleventh.
  return addresses[std::min<std::size_t>(addresses.size(), 11) - 1];
}

std::string sm_GetMACAddress() { return sm_FirstAdapterAddress(machine::adapters()); }

std::string sm_GetAdapterInfo(std::uint8_t Lana) {
  const auto adapters = machine::adapters();
  // A number past the last adapter gives the same text as an adapter without an address.
  if (Lana >= adapters.size() || !adapters[Lana].address) return "Mac NOT Found";
  return sm_FormatAdapterAddress(*adapters[Lana].address);
}

std::string sm_GetSerialID() {
  const auto serial = machine::volumeSerial(platform::files::driveRoot());
  // No serial gives an empty text, not a failure text.
  return serial ? platform::text::left(sm_FormatSerial(*serial), 20) : std::string();
}

std::string sm_GetPCName() { return platform::text::left(machine::computerName().value_or(""), 20); }

std::string sm_Get_Login_UserName() {
  return platform::text::left(machine::loginUserName().value_or(""), 1024);
}

std::string sm_GetIP() { return sm_LastAddress(machine::hostAddresses()); }

std::string sm_Version() { return sm_FormatVersion(machine::programVersion()); }

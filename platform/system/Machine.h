#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the operating system tells about this machine and the running program.
namespace platform::machine {

using HardwareAddress = std::array<std::uint8_t, 6>;

// A network interface other than the loopback, in the kernel's order; the
// address is empty when the interface has no six-byte hardware address.
struct Adapter {
  std::string name;
  std::optional<HardwareAddress> address;
};

std::vector<Adapter> adapters();

// Serial number of the file system that holds path, or empty when it cannot be read.
std::optional<std::uint32_t> volumeSerial(const std::string& path);

// The host name, or empty when it cannot be read.
std::optional<std::string> computerName();

// Name of the user the process runs as, or empty when it cannot be read.
std::optional<std::string> loginUserName();

// IPv4 addresses of the host name in the resolver's order, dotted.
std::vector<std::string> hostAddresses();

// The four numbers of the program version compiled into this build.
struct FileVersion {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint16_t release = 0;
  std::uint16_t build = 0;
};

std::optional<FileVersion> programVersion();

}  // namespace platform::machine

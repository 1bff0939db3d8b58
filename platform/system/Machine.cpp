/*
 * Reads facts about this machine from POSIX and Linux interfaces: network adapters and their
 * hardware addresses, a file system identifier, the host name, the name of the effective user, the
 * host name's IPv4 addresses, and the version numbers compiled in. Each function queries the
 * system again on every call and reports failure as an empty result, not by raising.
 */
#include "platform/system/Machine.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform::machine {

std::vector<Adapter> adapters() {
  std::vector<Adapter> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  // The guard frees the list on every return path.
  std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> guard(list, &freeifaddrs);

  // getifaddrs lists an interface once per address entry, so entries are merged by name, and each
  // interface's index is kept for sorting.
  struct Found {
    unsigned index;
    Adapter adapter;
  };
  std::vector<Found> found;
  for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    if (it->ifa_name == nullptr || (it->ifa_flags & IFF_LOOPBACK) != 0) continue;
    auto known = std::find_if(found.begin(), found.end(),
                              [&](const Found& f) { return f.adapter.name == it->ifa_name; });
    if (known == found.end()) {
      found.push_back({if_nametoindex(it->ifa_name), Adapter{it->ifa_name, std::nullopt}});
      known = found.end() - 1;
    }
    // Only AF_PACKET entries carry the link-layer address; an address of six bytes is stored, and
    // any other length leaves address empty.
    if (it->ifa_addr != nullptr && it->ifa_addr->sa_family == AF_PACKET) {
      const auto* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
      if (ll->sll_halen == 6) {
        HardwareAddress address{};
        std::memcpy(address.data(), ll->sll_addr, address.size());
        known->adapter.address = address;
      }
    }
  }
  // A stable sort by index keeps the listing order for equal indexes, such as the 0 that
  // if_nametoindex returns on failure.
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.index < b.index; });
  for (auto& f : found) out.push_back(std::move(f.adapter));
  return out;
}

std::optional<std::uint32_t> volumeSerial(const std::string& path) {
  struct statfs info {};
  if (statfs(path.c_str(), &info) != 0) return std::nullopt;
  int words[2];
  // f_fsid is copied as two ints, and XOR folds them into one 32-bit number.
  static_assert(sizeof(words) == sizeof(info.f_fsid));
  std::memcpy(words, &info.f_fsid, sizeof(words));
  return static_cast<std::uint32_t>(words[0]) ^ static_cast<std::uint32_t>(words[1]);
}

std::optional<std::string> computerName() {
  char buffer[256] = {};
  // gethostname may leave a truncated name without a terminator, so the last byte of the zeroed
  // buffer is held back to serve as one.
  if (gethostname(buffer, sizeof(buffer) - 1) != 0) return std::nullopt;
  return std::string(buffer);
}

std::optional<std::string> loginUserName() {
  passwd entry{};
  passwd* result = nullptr;
  // The strings that entry points to live in this buffer, so it must outlive the copy of pw_name.
  std::vector<char> buffer(16384);
  // A zero return with a null result means the user has no password entry.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr) {
    return std::nullopt;
  }
  return std::string(entry.pw_name);
}

std::vector<std::string> hostAddresses() {
  std::vector<std::string> out;
  const auto name = computerName();
  if (!name) return out;
  addrinfo hints{};
  // Limiting to IPv4 and one socket type keeps an address from being listed once per socket type.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(name->c_str(), nullptr, &hints, &list) != 0) return out;
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> guard(list, &freeaddrinfo);
  for (addrinfo* it = list; it != nullptr; it = it->ai_next) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(it->ai_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)) != nullptr) out.emplace_back(text);
  }
  return out;
}

std::optional<FileVersion> programVersion() {
#if defined(CORVANE_VERSION_MAJOR) && defined(CORVANE_VERSION_MINOR) && defined(CORVANE_VERSION_PATCH)
  FileVersion v;
  v.major = CORVANE_VERSION_MAJOR;
  v.minor = CORVANE_VERSION_MINOR;
  v.release = CORVANE_VERSION_PATCH;
#ifdef CORVANE_VERSION_TWEAK
  // The + 0 keeps this line compiling as 0 when the macro is defined empty.
  v.build = CORVANE_VERSION_TWEAK + 0;
#endif
  return v;
#else
  // A build without the version macros reports no version.
  return std::nullopt;
#endif
}

}  // namespace platform::machine

/*
 * Thin wrappers over POSIX calls for the executable's path, file-type checks, creating a folder,
 * the root folder for drive C, and sleeping. The path and check functions report failure as an
 * empty string or false rather than raising.
 */
#include "platform/system/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace platform::files {

std::string executablePath() {
  std::vector<char> buffer(4096);
  // readlink writes no terminating NUL, so the string is built from the returned length n.
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The mode 0777 is reduced by the process umask; a folder that already exists also gives false.
bool createDirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

std::string driveRoot() {
  const char* root = std::getenv("CORVANE_DRIVE_C");
  std::string out = (root != nullptr && *root != '\0') ? root : "/var/lib/corvane/drive_c";
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

void sleepMs(long long milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform::files

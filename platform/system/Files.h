#pragma once

#include <string>

namespace platform::files {

// Full path of the running executable.
std::string executablePath();

// True when path names an existing folder (links followed).
bool isDirectory(const std::string& path);

// True when path names an existing regular file (links followed).
bool isFile(const std::string& path);

// Creates one folder; false when it cannot be created.
bool createDirectory(const std::string& path);

// The folder that stands for the Windows drive C: $CORVANE_DRIVE_C, or
// /var/lib/corvane/drive_c when that is unset or empty. No trailing "/".
std::string driveRoot();

// Waits the given number of milliseconds (none for zero or less).
void sleepMs(long long milliseconds);

}  // namespace platform::files

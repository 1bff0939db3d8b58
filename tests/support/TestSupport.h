#pragma once

#include <cstddef>
#include <string>

#include "platform/system/Clock.h"
#include "platform/ui/RecordingPresenter.h"

namespace testsupport {

// The presenter installed for every test; emptied before each test.
platform::ui::RecordingPresenter& presenter();

// Sets the clock to a fixed moment until the object goes out of scope.
class FixedClock {
 public:
  explicit FixedClock(platform::LocalDateTime at);
  FixedClock(int year, int month, int day, int hour, int minute, int second, int millisecond = 0);
  ~FixedClock();
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;

  void set(platform::LocalDateTime at) { at_ = at; }

 private:
  platform::LocalDateTime at_;
};

// The pauses between stores end at once while it lives, whatever the polling
// interval says.
class InstantPauses {
 public:
  InstantPauses();
  ~InstantPauses();
  InstantPauses(const InstantPauses&) = delete;
  InstantPauses& operator=(const InstantPauses&) = delete;
};

// A fresh folder below the system's temporary folder, removed with its
// content when the object goes out of scope. path() ends in "/".
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Folder of the checked-in test fixtures, with a trailing "/".
std::string fixturesDir();

// Folder of the databases' schema scripts, with a trailing "/".
std::string schemaDir();

// The pattern repeated as often as it takes, cut to `size` bytes.
std::string repeated(const std::string& pattern, std::size_t size);

}  // namespace testsupport

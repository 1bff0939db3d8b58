/*
 * Shared test helpers: one recording presenter for the whole program and scoped guards that
 * replace the platform's clock or pause length and put a default back when they end. A
 * self-removing temporary folder and the fixture and schema folders complete them.
 */
#include "tests/support/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

// The checked-in folder, compiled in; CORVANE_FIXTURES overrides it.
#ifndef CORVANE_FIXTURES_DIR
#define CORVANE_FIXTURES_DIR "tests/fixtures"
#endif
// The schema the README points operators to, compiled in.
#ifndef CORVANE_SCHEMA_DIR
#define CORVANE_SCHEMA_DIR "schema"
#endif

namespace testsupport {

platform::ui::RecordingPresenter& presenter() {
  static platform::ui::RecordingPresenter p;
  return p;
}

FixedClock::FixedClock(platform::LocalDateTime at) : at_(at) {
  // The installed clock reads at_ through this, so set() moves the time of a live FixedClock.
  platform::setClock([this] { return at_; });
}

FixedClock::FixedClock(int year, int month, int day, int hour, int minute, int second, int millisecond)
    : FixedClock(platform::LocalDateTime{year, month, day, hour, minute, second, millisecond}) {}

// This installs the empty clock, not the one that was active before, so nested FixedClocks do not
// bring back the outer one.
FixedClock::~FixedClock() { platform::setClock({}); }

InstantPauses::InstantPauses() { platform::setPauseSecond(std::chrono::milliseconds(0)); }

InstantPauses::~InstantPauses() { platform::setPauseSecond(std::chrono::seconds(1)); }

TempDir::TempDir() {
  // mkdtemp replaces the trailing six X's in place with a unique name and creates the folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern + "/";
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The owner gets full rights on the folder first, so a test that made it read-only cannot keep
  // it from being removed. Errors are swallowed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string fixturesDir() {
  const char* dir = std::getenv("CORVANE_FIXTURES");
  std::string out = dir != nullptr ? dir : CORVANE_FIXTURES_DIR;
  if (out.back() != '/') out += '/';
  return out;
}

std::string schemaDir() { return std::string(CORVANE_SCHEMA_DIR) + "/"; }

// ("ab", 5) gives "ababa". The loop overshoots by less than one pattern, which the reservation
// covers.
std::string repeated(const std::string& pattern, std::size_t size) {
  std::string out;
  out.reserve(size + pattern.size());
  while (out.size() < size) out += pattern;
  out.resize(size);
  return out;
}

}  // namespace testsupport

/*
 * Gives the current local date and time, either from a function set with setClock or from the
 * system clock, and keeps a settable length for one second of pause. Both settings live in
 * function-local statics, so each is created on first use and shared by the whole process.
 */
#include "platform/system/Clock.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace platform {
namespace {

std::function<LocalDateTime()>& overrideClock() {
  static std::function<LocalDateTime()> clock;
  return clock;
}

LocalDateTime machineNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm tm{};
  // localtime_r fills tm with fields in the local time zone without using shared static storage.
  localtime_r(&seconds, &tm);
  LocalDateTime t;
  // tm_year counts from 1900 and tm_mon counts from 0.
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  // The milliseconds come from the same instant as the seconds, as the remainder after whole
  // seconds.
  t.millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return t;
}

}  // namespace

LocalDateTime localNow() {
  const auto& clock = overrideClock();
  // An empty function means no override is set, so the system clock is used.
  return clock ? clock() : machineNow();
}

void setClock(std::function<LocalDateTime()> clock) { overrideClock() = std::move(clock); }

namespace {

std::chrono::milliseconds& secondOfPause() {
  static std::chrono::milliseconds length{1000};
  return length;
}

}  // namespace

std::chrono::milliseconds pauseSecond() { return secondOfPause(); }

void setPauseSecond(std::chrono::milliseconds length) { secondOfPause() = length; }

}  // namespace platform

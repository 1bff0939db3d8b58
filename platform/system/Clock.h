#pragma once

#include <chrono>
#include <functional>

namespace platform {

// A local date and time of day, as the machine's clock shows it.
struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;   // 0 to 23
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The current local date and time: the machine's clock, or the clock a test set.
LocalDateTime localNow();

// Replaces the clock for the rest of the process; an empty function restores
// the machine's clock.
void setClock(std::function<LocalDateTime()> clock);

// How long one second of a pause between stores lasts: a second, or what a
// test set.
std::chrono::milliseconds pauseSecond();
void setPauseSecond(std::chrono::milliseconds length);

}  // namespace platform

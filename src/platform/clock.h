// Time of day and date.
#pragma once

#include <cstdint>

namespace hv {

struct DateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since midnight, with a fraction.
  virtual double SecondsOfDay() = 0;
  virtual DateTime Now() = 0;
  // Pauses; a fake clock only moves its time on.
  virtual void SleepMs(int ms) = 0;
};

class SystemClock : public Clock {
 public:
  double SecondsOfDay() override;
  DateTime Now() override;
  void SleepMs(int ms) override;
};

}  // namespace hv

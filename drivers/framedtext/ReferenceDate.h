#pragma once
// The date that completes the year of results the meter stores without one:
// the PC clock plus the "TimeDelay" hours, as local time.

namespace beacon::framedtext {

struct ReferenceDate {
  int year = 2000;
  int month = 1;
  int day = 1;

  // The year of a month and day that lies on or before this date.
  int yearOf(int month, int day) const;
  // The PC clock plus timeDelayHours.
  static ReferenceDate now(int timeDelayHours);
};

}  // namespace beacon::framedtext

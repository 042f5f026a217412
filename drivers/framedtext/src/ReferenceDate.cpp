/*
 * Gives a month and day without a year the latest year that does not put them after the reference
 * date: seen from 10 March 2024, 15 March is 2023 and 10 March is 2024.
 */
#include "drivers/framedtext/ReferenceDate.h"

#include <ctime>

namespace beacon::framedtext {

int ReferenceDate::yearOf(int m, int d) const {
  const bool later = m > month || (m == month && d > day);
  return later ? year - 1 : year;
}

ReferenceDate ReferenceDate::now(int timeDelayHours) {
  // Adding the delay before the split into date parts lets it carry across midnight, month and
  // year ends.
  const std::time_t t = std::time(nullptr) + static_cast<std::time_t>(timeDelayHours) * 3600;
  std::tm local{};
  ::localtime_r(&t, &local);
  return ReferenceDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace beacon::framedtext

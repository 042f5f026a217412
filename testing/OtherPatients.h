#pragma once
// The other patients of a practice, for benchmarks that measure work on one
// patient beside many: copies of one stored patient's profile rows, each
// under a key of its own and with readings of its own, written straight into
// the tables in one transaction.
#include <cstdint>
#include <string>

#include "platform/db/Connection.h"

namespace beacon::testing {

// Makes the database hold `model` and exactly `others` other patients: every
// other patient goes, then each of the others gets a copy of `model`'s rows
// in every profile table, under the keys from 1001 on (patient id "O<n>",
// last name "Other <n>", so that none equals `model` or another, born <n>
// days before `model`), and `readings` readings of its own.
void HoldOtherPatients(platform::db::Connection& database, std::uint32_t model, int others, int readings);

// Removes every patient (its rows in every table) but `model` and the
// `others` made by HoldOtherPatients: the patients saved after them.
void DropPatientsBeside(platform::db::Connection& database, std::uint32_t model, int others);

} // namespace beacon::testing

#pragma once
// The order a date edit takes typed dates in, as a label shows it to the
// user: the short date picture of the user's locale with its fields spelt
// out ("M/d/yyyy" gives "MM/DD/YYYY", "yyyy-MM-dd" gives "YYYY-MM-DD").
// Days and months show two places and years four, as the date edit does;
// the era is left out as the date edit leaves it out.
#include <string>

// The pattern of a short date picture (UTF-8).
std::string DateEntryPattern(const std::string& shortDatePicture);
// The pattern of the user's default locale.
std::string UserDateEntryPattern();

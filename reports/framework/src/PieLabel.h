#pragma once
// The label of a pie slice: its name, its share in percent and its count, in
// the satellite's pattern.
#include <string>

namespace VelReport {

// Empty for a count of 0 or less. Otherwise string 187 (one reading) or 148
// (several) filled with the name, count / total x 100 and the count; the
// percentage's decimal separator is the user's, and its halves are rounded
// away from zero as the statistics' number texts round them (2 of 32 is
// 6.3%); the name is left as it is.
std::string PieLabel(const std::string& name, int count, int total);

} // namespace VelReport

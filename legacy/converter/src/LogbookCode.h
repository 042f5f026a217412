#pragma once
// The older program's five-character logbook code: meal or control reading,
// carbohydrate units, two event digits and the hypoglycaemia mark.
#include <cstdint>
#include <string>
#include <string_view>

#include "VelKjfFormat/Records.h"

namespace VelKjfConv {

// Fills m_sControl, m_sMT, m_sBE (units times the grams per unit), the four
// events, m_sHypo; sport and flags become 0. A character that is not a digit
// counts as 0; a code shorter than five characters is read as far as it goes.
void DecodeLogbookCode(std::string_view code, int gramsPerUnit, VelKjfFormat::tagLOGBOOKENTRYX& entry);

// The single-table layout keeps the code as a whole number: its first of five
// zero-padded digits selects "H" (1) or "S" (other) as the fifth character,
// the other four are characters 1 to 4.
std::string CodeFromNumber(std::int64_t number);

} // namespace VelKjfConv

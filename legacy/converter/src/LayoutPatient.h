#pragma once
// A patient as a source layout hands it to the run: the exchange-file
// patient and the source rows or lines passed over on the way.
#include <optional>
#include <string>
#include <vector>

#include "VelKjfFile/KjfPatient.h"

namespace VelKjfConv {

// A source row or line the run passes over, and why (for the run's log).
struct PassedOver {
    std::string where; // "LOGBOOK.DB patient 12 row 3", "Data/SMITH/A.pat line 9"
    std::string why;
};

struct LayoutPatient {
    VelKjfFile::KjfPatient patient;
    std::vector<PassedOver> passedOver;
    // Set when the whole patient cannot be written (the run logs it and goes on).
    std::optional<PassedOver> refused;
};

} // namespace VelKjfConv

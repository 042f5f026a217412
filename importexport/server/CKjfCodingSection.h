#pragma once
// The root streams "Coding" and "Units": the two private measurement
// parameters (ketones and HbA1c) that every exported file declares.
#include <vector>

#include "VelKjfFormat/Records.h"

namespace ImportExport {

class CKjfCodingSection {
public:
    static std::vector<VelKjfFormat::tagCODINGENTRY> Coding();
    static std::vector<VelKjfFormat::tagUNITRANGEENTRY> Units();
};

} // namespace ImportExport

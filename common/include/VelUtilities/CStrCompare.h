#pragma once
// Name of a comparison (_E_COMPARE_TYPE: CT_BEFOREMEALS_V_AFTERMEALS 0 ..
// CT_WORKDAYS_V_NONWORKDAYS 5).
#include <cstdint>

class CStrCompare {
public:
    // Copies the comparison's name into the buffer; any other value has the
    // general name. See CEnumText.
    static int GetCompareName(std::int32_t compare, char* buffer, int size);
};

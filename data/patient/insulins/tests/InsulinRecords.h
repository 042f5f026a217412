#pragma once
// Insulin records over owned abbreviations for the insulins area's tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CPatientInsulins.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"

namespace MetaPatient::testing {

// What a test writes for one record; a null abbreviation when `abbr` is absent.
struct Insulin {
    int type;
    const char* abbr;
    std::int16_t number = -1;
};

// The records of `insulins`, their abbreviations held here.
class InsulinRecords {
public:
    explicit InsulinRecords(const std::vector<Insulin>& insulins)
    {
        texts_.reserve(insulins.size());
        for (const Insulin& i : insulins) {
            texts_.emplace_back(i.abbr ? platform::com::Bstr(i.abbr) : platform::com::Bstr());
            records_.push_back({i.number, static_cast<VELORVIADATALib::_E_INSULIN>(i.type), texts_.back().Get()});
        }
    }
    InsulinRecords(const InsulinRecords&) = delete; // the records point into this object
    InsulinRecords& operator=(const InsulinRecords&) = delete;
    VELMETAPATIENTLib::_S_PATIENT_INSULIN* Data() { return records_.data(); }
    std::int16_t Count() const { return static_cast<std::int16_t>(records_.size()); }

private:
    std::vector<platform::com::Bstr> texts_;
    std::vector<VELMETAPATIENTLib::_S_PATIENT_INSULIN> records_;
};

// What GetInsulinsInfo hands out, as type and abbreviation per record.
struct Shown {
    std::int32_t uses = 0;
    std::vector<std::pair<int, std::string>> slots; // type, abbreviation
    bool numbered = true;                           // record k numbered k+1
};

inline Shown Show(const CPatientInsulins& area)
{
    Shown shown;
    VELMETAPATIENTLib::_S_PATIENT_INSULIN* records = nullptr;
    std::int16_t count = 0;
    EXPECT_EQ(area.GetInsulinsInfo(&shown.uses, &records, &count), S_OK);
    for (std::int16_t k = 0; k < count; ++k) {
        shown.slots.emplace_back(records[k].eInsulin, platform::com::BstrToUtf8(records[k].pszInsAbbr));
        shown.numbered = shown.numbered && records[k].nInsNumber == k + 1;
        EXPECT_NE(records[k].pszInsAbbr, nullptr) << k; // always a string of its own
        SysFreeString(records[k].pszInsAbbr);
    }
    CoTaskMemFree(records);
    return shown;
}

using Slots = std::vector<std::pair<int, std::string>>;

} // namespace MetaPatient::testing

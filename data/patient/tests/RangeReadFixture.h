#pragma once
// A stored patient whose diary and parameter records are stored through the
// patient object and saved, and the arrays of a date range read back through
// one of its interfaces (the report and export arrays).
#include <functional>
#include <vector>

#include "PatientServerFixture.h"
#include "RangeEdgeCases.h"
#include "platform/com/Activation.h"

namespace MetaPatient::testing {

// A blood-glucose reading in the first time block.
inline VELMETAPATIENTLib::_S_DIARY_DATA Entry(DATE when, double bg)
{
    VELMETAPATIENTLib::_S_DIARY_DATA r{};
    r.dtDateTime = when;
    r.bGValue = bg;
    r.eMealTag = static_cast<VELMETAPATIENTLib::_E_TIME_BLOCK>(1);
    return r;
}

// What one call handed back: its result, the records (the array freed), the
// start and end it wrote.
template <class Record>
struct RangeArray {
    HRESULT hr = E_FAIL;
    std::vector<Record> records;
    bool nullArray = false;
    DATE start = 0, end = 0;
    std::vector<long long> Times() const
    {
        std::vector<long long> times;
        for (const auto& r : records) times.push_back(Seconds(r.dtDateTime));
        return times;
    }
};

class RangeReadFixture : public PatientServerFixture {
protected:
    void SetUp() override
    {
        PatientServerFixture::SetUp();
        id = StoredPatientId();
        ASSERT_NE(id, 0u);
    }
    void Store(const std::vector<VELMETAPATIENTLib::_S_DIARY_DATA>& entries,
               const std::vector<VELMETAPATIENTLib::_S_PARAM_DATA>& readings = {})
    {
        using namespace VELMETAPATIENTLib;
        auto patient = NewPatient<IMetaPatient>();
        platform::com::ComPtr<IDiaryData> diary;
        platform::com::ComPtr<IParameterData> params;
        ASSERT_EQ(patient->Open(id), S_OK);
        ASSERT_EQ(patient.As(diary), S_OK);
        ASSERT_EQ(patient.As(params), S_OK);
        std::int32_t index = 0, full = 0;
        for (_S_DIARY_DATA e : entries) ASSERT_EQ(diary->AddNewMeas(&e, &index, MERGE_UNKNOWN, &full), S_OK);
        for (_S_PARAM_DATA r : readings) ASSERT_EQ(params->AddNewMeas(&r, &index, MERGE_UNKNOWN, &full), S_OK);
        ASSERT_EQ(full, 0);
        ASSERT_EQ(patient->Save(), S_OK);
    }
    // Opens the patient in a new object and calls `method` for the range.
    template <class Interface, class Record>
    RangeArray<Record> ReadRange(HRESULT (Interface::*method)(VELMETAPATIENTLib::_E_DATE_RANGE, DATE*, DATE*, Record**,
                                                              std::int32_t*),
                                 std::int32_t range, DATE start, DATE end)
    {
        auto patient = NewPatient<VELMETAPATIENTLib::IMetaPatient>();
        platform::com::ComPtr<Interface> object;
        RangeArray<Record> out;
        EXPECT_EQ(patient->Open(id), S_OK);
        EXPECT_EQ(patient.As(object), S_OK);
        if (afterOpen) afterOpen();
        Record* records = nullptr;
        std::int32_t count = -1;
        out.start = start;
        out.end = end;
        out.hr = (object.Get()->*method)(static_cast<VELMETAPATIENTLib::_E_DATE_RANGE>(range), &out.start, &out.end,
                                         &records, &count);
        out.nullArray = records == nullptr;
        if (records) {
            out.records.assign(records, records + count);
            CoTaskMemFree(records);
        } else {
            EXPECT_EQ(count, 0);
        }
        return out;
    }

    std::uint32_t id = 0;
    std::function<void()> afterOpen; // run between opening the patient and the call
};

} // namespace MetaPatient::testing

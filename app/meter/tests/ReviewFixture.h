#pragma once
// What the downloaded-data review's tests stand on: the meter operations'
// fixture (a real patient on a fresh database, the program's English texts,
// dialogs answered through the modal seam), the patient's staging reached
// through IMeterData and a formatter over it, and a small download staged
// through IMeterData:
//
//   rows 1-4  BG: 14 Dec 2026 08:15 (120 mg/dL, insulin, carbs, exercise),
//             date 0 with flag 0x40, date 0 with flag 0x04, 14 Dec 2026 00:00;
//   rows 5-6  pump: a bolus, a temporary basal;
//   rows 7-8  parameter: ketones with date 0 and flag 0x04, HbA1c 6.5 % with flag 0x01.
//
// Rows 2, 3 and 7 are invalid.
#include "app/meter/tests/MeterOperationFixture.h"

#include "VelMetaPatient/VelMetaPatient.h"
#include "VelReport/VelReport.h"
#include "VelUtilities/CFormatOrvData.h"

#include <vector>

namespace review_testing {

using namespace VELMETAPATIENTLib;

inline constexpr double kDay = 46370.0; // Monday 14 December 2026
inline constexpr double kMinute = 1.0 / (24 * 60);

inline _S_DIARY_DATA BgRecord(double dateTime, double bg, std::uint32_t flags)
{
    _S_DIARY_DATA record{};
    record.dtDateTime = dateTime;
    record.bGValue = bg;
    record.dwMeterFlags = flags;
    record.eMeterRange = static_cast<_E_METER_RANGE>(VELORVIADATALib::MTRANGE_IN_RANGE);
    return record;
}

inline std::vector<_S_DIARY_DATA> FixtureBg()
{
    _S_DIARY_DATA full = BgRecord(kDay + (8 * 60 + 15) * kMinute, 120, 0);
    full.insDoses[0] = {static_cast<VELORVIADATALib::_E_INSULIN>(1), 4.0};
    full.dCarbValue = 30;
    full.eExercise = static_cast<_E_EXERCISE>(1);
    full.nExerMinutes = 45;
    return {full, BgRecord(0, 95, 0x40), BgRecord(0, 210, 0x04), BgRecord(kDay, 88, 0)};
}

inline std::vector<_S_PUMP_DATA> FixturePump()
{
    _S_PUMP_DATA bolus{};
    bolus.dtDateTime = kDay + (12 * 60) * kMinute;
    bolus.ePumpData = PUMP_BOLUS;
    bolus.eInsulin = static_cast<VELORVIADATALib::_E_INSULIN>(1);
    bolus.dDose = 3.5;
    _S_PUMP_DATA basal = bolus;
    basal.dtDateTime = kDay + (13 * 60) * kMinute;
    basal.ePumpData = PUMP_TEMP_BASAL;
    basal.dDose = 0;
    basal.dFlowRate = 1.2;
    basal.dtDuration = 90 * kMinute;
    return {bolus, basal};
}

inline std::vector<_S_PARAM_DATA> FixtureParams()
{
    _S_PARAM_DATA ketones{};
    ketones.eMeasCategory = static_cast<VELORVIADATALib::_E_MEAS_PARAM>(VELORVIADATALib::PARAM_KETONES);
    ketones.dValue = 2;
    ketones.dwMeterFlags = 0x04;
    _S_PARAM_DATA hba1c{};
    hba1c.dtDateTime = kDay + (9 * 60) * kMinute;
    hba1c.eMeasCategory = static_cast<VELORVIADATALib::_E_MEAS_PARAM>(VELORVIADATALib::PARAM_HBA1C);
    hba1c.dValue = 6.5;
    hba1c.dwMeterFlags = 0x01; // a flag with a text, before which the HbA1c text goes
    return {ketones, hba1c};
}

class ReviewFixture : public meter_testing::MeterOperationFixture {
protected:
    void SetUp() override
    {
        MeterOperationFixture::SetUp();
        // The report library speaks the program's language, as the program sets it at start-up.
        ASSERT_NE(VelReport::SetLocale(1033), 0);
        ASSERT_EQ(env.patient.As(meterData), S_OK);
        ASSERT_EQ(meterData->InitMeterDownload(), S_OK);
        ASSERT_NO_THROW(formatter.Initialize(meterData.Get()));
    }

    // Stages the records through IMeterData (kinds with none are left out).
    void Stage(std::vector<_S_DIARY_DATA> bg, std::vector<_S_PUMP_DATA> pump, std::vector<_S_PARAM_DATA> params)
    {
        if (!bg.empty()) {
            ASSERT_EQ(meterData->PutMeterBGMeas(bg.data(), static_cast<std::int16_t>(bg.size())), S_OK);
        }
        if (!pump.empty()) {
            ASSERT_EQ(meterData->PutMeterPumpMeas(pump.data(), static_cast<std::int16_t>(pump.size())), S_OK);
        }
        if (!params.empty()) {
            ASSERT_EQ(meterData->PutMeterParamMeas(params.data(), static_cast<std::int16_t>(params.size())), S_OK);
        }
    }
    void StageFixture() { Stage(FixtureBg(), FixturePump(), FixtureParams()); }

    // The three staged sets as the store hands them out.
    struct Sets {
        platform::com::ComPtr<IUnknown> bg, pump, param;
    };
    Sets StagedSets()
    {
        Sets sets;
        EXPECT_EQ(meterData->GetBGRecordset(sets.bg.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(meterData->GetPumpRecordset(sets.pump.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(meterData->GetParamRecordset(sets.param.ReleaseAndGetAddressOf()), S_OK);
        return sets;
    }

    platform::com::ComPtr<IMeterData> meterData;
    CFormatOrvData formatter;
};

} // namespace review_testing

// The report model over the real stores: a patient stored in a test's own
// database, read in the display units the user chose, under US English and
// with the user's and the C run time's locale German.
#include "ModelCalls.h"
#include "RangeReadFixture.h"
#include "testing/ScopedEnv.h"

#include "VelReport/CReportCommon.h"
#include "VelReport/VelReport.h"
#include "VelUtilities/ILocale.h"
#include "platform/sys/OleDate.h"

#include <clocale>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace VELORVIADATALib;
namespace mp = VELMETAPATIENTLib;
using platform::com::ComPtr;
using platform::sys::MakeDate;

namespace {

// `value` cut to one decimal as its text would be read back.
double OneDecimal(double value) { return std::round(value * 10) / 10; }

// The user's locale is set through the LC_ALL variable and the process locale through setlocale,
// so that the two can be chosen apart.
struct Setting {
    const char* name;
    const char* userLocale;
    const char* processLocale;
};

// Lets the test framework print a case by its name instead of its bytes.
void PrintTo(const Setting& s, std::ostream* os) { *os << s.name; }

const Setting c_settings[] = {
    {"English", "en_US.UTF-8", "C"},
    {"GermanUserAndProcess", "de_DE.UTF-8", "de_DE.UTF-8"},
};

// Stores two diary entries and a blood-glucose target for one patient, in mg/dL and grams, and
// points the model at that patient. The tests then change just the display units, so the same
// stored values are read in different ways.
class CReportCommonStoreTest : public MetaPatient::testing::RangeReadFixture,
                               public ::testing::WithParamInterface<Setting> {
protected:
    void SetUp() override
    {
        // Set before the stores are registered and created, so that their work runs under the
        // locale of the case.
        userLocale.emplace("LC_ALL", GetParam().userLocale);
        // The skip returns from SetUp at once, so a system without this locale does not run the
        // case.
        if (!std::setlocale(LC_ALL, GetParam().processLocale)) GTEST_SKIP() << GetParam().processLocale;
        RangeReadFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // looked for here before its results are used.
        if (HasFatalFailure()) return;
        RegisterSystemStore();
        systemStore = Create<IOrvDataInit>(CLSID_CoOrviaData);
        ASSERT_EQ(systemStore->Initialize(key), S_OK);
        // The objects the model creates are given the library locale, so it has to be set before
        // model.Initialize.
        ASSERT_NE(VelReport::SetLocale(1033), 0);
        units = Create<IUnits>(CLSID_CoMeasurement);
        ASSERT_EQ(units.As<ILocale>()->SetLocale(1033), S_OK);

        mp::_S_DIARY_DATA reading = MetaPatient::testing::Entry(MakeDate(2026, 3, 1, 8), 100);
        reading.dCarbValue = 30;
        mp::_S_DIARY_DATA second = MetaPatient::testing::Entry(MakeDate(2026, 3, 1, 12), 123.4);
        second.dCarbValue = 45;
        Store({reading, second});
        auto patient = NewPatient<mp::IMetaPatient>();
        ASSERT_EQ(patient->Open(id), S_OK);
        ComPtr<mp::IPersonalGoals> goals;
        ASSERT_EQ(patient.As(goals), S_OK);
        // The levels are high, low and hypo, in mg/dL.
        mp::_S_TARGET_INFO target{PARAM_BG, 180, 70, 50};
        ASSERT_EQ(goals->PutTarget(&target), S_OK);
        ASSERT_EQ(patient->Save(), S_OK);

        model.Initialize();
        ComPtr<IUnknown> asUnknown;
        ASSERT_EQ(patient.As(asUnknown), S_OK);
        model.PutMetaPatient(asUnknown);
    }
    // The C locale belongs to the whole process and would otherwise carry over to the tests that
    // run next.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    // The choice is made through a measurement object other than the model's own, so the tests
    // rely on the setting being shared between the two.
    void UseDisplayUnits(_E_UNIT_OF_MEAS bg, _E_UNIT_OF_MEAS carb)
    {
        _S_MEAS_CATEGORY_UNIT chosen[] = {{PARAM_BG, bg}, {PARAM_CARBOHYDRATE, carb}};
        ASSERT_EQ(units->PutDisplayUnits(chosen, 2), S_OK);
    }
    // Asks the measurement store for the conversion, so that the expected values do not rest on a
    // number of grams per bread unit written here.
    double CarbIn(_E_UNIT_OF_MEAS unit, double grams)
    {
        double converted = 0;
        EXPECT_EQ(units.As<IUnitConv>()->FromStandard(PARAM_CARBOHYDRATE, grams, unit, &converted), S_OK);
        return converted;
    }
    std::vector<mp::_S_REPORT_DATA> Read(bool report) { return reporttest::ReadRecords(model, report); }

    std::optional<beacon::testing::ScopedEnv> userLocale;
    ComPtr<IOrvDataInit> systemStore;
    ComPtr<IUnits> units;
    CReportCommon model;
};

TEST_P(CReportCommonStoreTest, MmolValuesCarryTheirDisplayPrecision)
{
    UseDisplayUnits(UNIT_MMOL, UNIT_CARB_BE);
    const auto report = Read(true);
    ASSERT_EQ(report.size(), 2u);
    // the store shows mmol/L with one decimal: the values are exactly those
    // numbers (no binary tail of the conversion left), near 100 and 123.4 mg/dL
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(report[i].dValue, OneDecimal(report[i].dValue)) << i;
    // 100 / 18 is 5.56 and is shown as 5.6. Rounding to one decimal moves a value by at most 0.05,
    // and the tolerance of 0.06 leaves a little for a factor that is not exactly 18.
    EXPECT_NEAR(report[0].dValue, 100 / 18.0, 0.06);
    EXPECT_NEAR(report[1].dValue, 123.4 / 18.0, 0.06);
    EXPECT_DOUBLE_EQ(report[0].dCarb, CarbIn(UNIT_CARB_BE, 30)); // converted, not rounded
    EXPECT_DOUBLE_EQ(report[1].dCarb, CarbIn(UNIT_CARB_BE, 45));
    EXPECT_NE(report[0].dCarb, 30);

    const auto logbook = Read(false);
    ASSERT_EQ(logbook.size(), 2u);
    EXPECT_EQ(logbook[0].dValue, report[0].dValue);
    EXPECT_EQ(logbook[0].dCarb, 30); // logbook carbohydrates stay as stored

    mp::_S_TARGET_INFO target{PARAM_BG, 0, 0, 0};
    model.GetTarget(target);
    // 180, 70 and 50 mg/dL divided by 18 are 10, 3.89 and 2.78, each rounded to one decimal.
    EXPECT_EQ(target.dHighLevel, 10.0);
    EXPECT_EQ(target.dLowLevel, 3.9);
    EXPECT_EQ(target.dHypoLevel, 2.8);
}

TEST_P(CReportCommonStoreTest, StandardUnitsLeaveValuesAsStored)
{
    UseDisplayUnits(UNIT_MGDL, UNIT_CARB_GRAM);
    const auto report = Read(true);
    ASSERT_EQ(report.size(), 2u);
    // The decimal of the reading must survive: where the display unit is the stored one, readings
    // are neither converted nor rounded.
    EXPECT_EQ(report[1].dValue, 123.4);
    EXPECT_EQ(report[1].dCarb, 45);
    mp::_S_TARGET_INFO target{PARAM_BG, 0, 0, 0};
    model.GetTarget(target);
    EXPECT_EQ(target.dHighLevel, 180);
    EXPECT_EQ(target.dHypoLevel, 50);
}

INSTANTIATE_TEST_SUITE_P(Locales, CReportCommonStoreTest, ::testing::ValuesIn(c_settings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

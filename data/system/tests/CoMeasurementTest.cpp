// The measurement object through its interfaces: categories and unit names,
// conversions, item presentation and number texts under the user's locale.
#include "OrviaServerFixture.h"

#include "platform/com/Bstr.h"

using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

using OrviaData::testing::ScopedEnv;

// Each test gets a new measurement object. It is held through ILocale, and the other interfaces
// are asked of that same object, so a locale set through one of them applies to calls made through
// all the others.
class CoMeasurementTest : public OrviaData::testing::OrviaServerFixture {
protected:
    void SetUp() override
    {
        OrviaServerFixture::SetUp();
        measurement = Create<ILocale>(CLSID_CoMeasurement);
        ASSERT_TRUE(measurement);
    }
    template <class I>
    ComPtr<I> As()
    {
        return measurement.As<I>();
    }

    ComPtr<ILocale> measurement;
};

// The first call is made before SetLocale on purpose: without a locale there is no resource module
// to read names from. After that the same call succeeds.
TEST_F(CoMeasurementTest, CategoryAndUnitNames)
{
    Bstr name;
    EXPECT_EQ(As<IUnits>()->GetUnitName(UNIT_MGDL, name.GetAddress()), E_ODT_NO_RESOURCE_MODULE);
    ASSERT_EQ(measurement->SetLocale(1033), S_OK);
    ASSERT_EQ(As<IUnits>()->GetUnitName(UNIT_MGDL, name.GetAddress()), S_OK);
    EXPECT_EQ(name.ToUtf8(), "Milligrams per Deciliter");
    ASSERT_EQ(As<IUnits>()->GetUnitAbbr(UNIT_MGDL, name.GetAddress()), S_OK);
    EXPECT_EQ(name.ToUtf8(), "mg/dL");
    // The number 3 names no unit, so it is refused even with a locale set.
    EXPECT_EQ(As<IUnits>()->GetUnitName(static_cast<_E_UNIT_OF_MEAS>(3), name.GetAddress()), E_ODT_INVALID_ARG);

    // The callee allocates the array and the caller owns it. Each name is a BSTR of its own and
    // must be freed before the array, since the array holds the only pointers to the names.
    _S_MEAS_CATEGORY* categories = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(As<IMeasCategories>()->GetAllMeasCategories(&categories, &count), S_OK);
    ASSERT_EQ(count, 4);
    // The order in which the categories must be returned; PARAM_NONE is not among them.
    const _E_MEAS_PARAM order[] = {PARAM_BG, PARAM_KETONES, PARAM_HBA1C, PARAM_CARBOHYDRATE};
    for (std::int16_t i = 0; i < count; ++i) {
        EXPECT_EQ(categories[i].eMeasCategory, order[i]);
        EXPECT_GT(SysStringLen(categories[i].pszMeasName), 0u);
        SysFreeString(categories[i].pszMeasName);
    }
    CoTaskMemFree(categories);

    _E_UNIT_OF_MEAS unit = UNIT_NONE;
    EXPECT_EQ(As<IUnits>()->GetStandardUnit(PARAM_HBA1C, &unit), S_OK);
    EXPECT_EQ(unit, UNIT_PCT);
}

// One call of Convert with the result code and the output it must give.
struct ConversionCase {
    _E_MEAS_PARAM param;
    _E_UNIT_OF_MEAS from;
    double value;
    _E_UNIT_OF_MEAS to;
    HRESULT result;
    double expected; // the output when the call fails stays at -1
};

// Runs a selection of the conversion rules through IUnitConv, to show that units, result codes and
// outputs pass through the interface unchanged. One locale serves all the rows, because the
// carbohydrate ones need it.
TEST_F(CoMeasurementTest, Conversions)
{
    ASSERT_EQ(measurement->SetLocale(1033), S_OK);
    const ConversionCase cases[] = {
        {PARAM_BG, UNIT_MGDL, 100, UNIT_MMOL, S_OK, 5.5494},
        {PARAM_BG, UNIT_MMOL, 5.5494, UNIT_MGDL, S_OK, 100},
        {PARAM_BG, UNIT_MGDL, 100, UNIT_PCT, E_ODT_INVALID_ARG, -1},
        {PARAM_BG, UNIT_PCT, 42, UNIT_PCT, S_OK, 42},
        {PARAM_HBA1C, UNIT_PCT, 7.2, UNIT_MGDL, S_OK, 7.2},
        {PARAM_NONE, UNIT_MGDL, 1, UNIT_MMOL, E_ODT_NOT_CONVERTIBLE, -1},
        {PARAM_CARBOHYDRATE, UNIT_CARB_BE, 3, UNIT_CARB_GRAM, S_OK, 36},
        {PARAM_CARBOHYDRATE, UNIT_CARB_GRAM, 30, UNIT_CARB_CE_15, S_OK, 2},
    };
    for (const auto& c : cases) {
        // Reset for each row, so a refused conversion is seen to leave -1 in place and no value
        // carries over from the row before.
        double out = -1;
        EXPECT_EQ(As<IUnitConv>()->Convert(c.param, c.from, c.value, c.to, &out), c.result) << c.param << "/" << c.from;
        EXPECT_NEAR(out, c.expected, 1e-9) << c.param << "/" << c.from;
    }
}

// The same call is made before and after SetLocale, so only the locale can account for the
// different outcome. Then 24 g become 2 BE at 12 g each, and 2 BE become 24 g again.
TEST_F(CoMeasurementTest, CarbohydrateConversionNeedsALocale)
{
    double value = -1;
    EXPECT_EQ(As<IUnitConv>()->FromStandard(PARAM_CARBOHYDRATE, 24, UNIT_CARB_BE, &value), E_ODT_LOCALE_NOT_SET);
    EXPECT_EQ(value, -1);
    ASSERT_EQ(measurement->SetLocale(2057), S_OK);
    EXPECT_EQ(As<IUnitConv>()->FromStandard(PARAM_CARBOHYDRATE, 24, UNIT_CARB_BE, &value), S_OK);
    EXPECT_DOUBLE_EQ(value, 2);
    EXPECT_EQ(As<IUnitConv>()->ToStandard(PARAM_CARBOHYDRATE, UNIT_CARB_BE, 2, &value), S_OK);
    EXPECT_DOUBLE_EQ(value, 24);
}

TEST_F(CoMeasurementTest, ItemPresentation)
{
    // Only the item is input; the call fills in the two limits, the precision and the increment.
    // The zeros match the expected minimum and precision, so only the maximum of 720 and the
    // increment of 5 prove that something was written.
    _S_ITEM_DISPLAY_PARAM params{ITEM_EXER_DURATION, 0, 0, 0, 0};
    ASSERT_EQ(As<IPresentation>()->GetItemDisplayParameters(&params), S_OK);
    EXPECT_EQ(params.dMaxLimit, 720);
    EXPECT_EQ(params.dMinLimit, 0);
    EXPECT_EQ(params.nPrecision, 0);
    EXPECT_EQ(params.dIncrement, 5);
    params.eItem = ITEM_UNKNOWN;
    EXPECT_EQ(As<IPresentation>()->GetItemDisplayParameters(&params), E_ODT_INVALID_ARG);
}

// No SetLocale is called here: the number format comes from the user's environment, not from the
// object's locale.
TEST_F(CoMeasurementTest, NumberTextsFollowTheUsersDecimalSeparator)
{
    // Puts the German number format in force for this test only; the former value of the variable
    // returns when the object leaves scope.
    ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    auto presentation = As<IPresentation>();
    Bstr text;
    ASSERT_EQ(presentation->GetNumberAsDisplayText(5.56, 1, text.GetAddress()), S_OK);
    EXPECT_EQ(text.ToUtf8(), "5,6");
    ASSERT_EQ(presentation->GetItemDisplayText(ITEM_INSULIN_DOSE, 12.34, text.GetAddress()), S_OK);
    EXPECT_EQ(text.ToUtf8(), "12,3");
    // The CSV text has the same rounding as the display text but keeps the point under a German
    // locale, so that a decimal comma cannot be taken for a field separator.
    ASSERT_EQ(presentation->GetCSVItemDisplayText(ITEM_INSULIN_DOSE, 12.34, text.GetAddress()), S_OK);
    EXPECT_EQ(text.ToUtf8(), "12.3");
    EXPECT_EQ(presentation->GetNumberAsDisplayText(2.5, -1, text.GetAddress()), E_ODT_INVALID_ARG);

    // Reading accepts both the comma and the point. Text that is no number also gives S_OK, with
    // the value 0, so a caller cannot tell it from a typed zero by the result code.
    const struct {
        const char* text;
        double value;
    } reads[] = {{"5,5", 5.5}, {"5.5", 5.5}, {"abc", 0.0}};
    for (const auto& r : reads) {
        double value = -1;
        EXPECT_EQ(presentation->GetValueFromText(Bstr(r.text).Get(), &value), S_OK) << r.text;
        EXPECT_DOUBLE_EQ(value, r.value) << r.text;
    }
}

// No locale is set, yet each call answers E_POINTER, so a null output is reported ahead of any
// complaint about the locale. The last call passes a null text as well, and the result is the
// same.
TEST_F(CoMeasurementTest, NullOutputsAreRefused)
{
    double value = 0;
    const HRESULT results[] = {
        As<IMeasCategories>()->GetMeasName(PARAM_BG, nullptr),
        As<IUnits>()->GetStandardUnit(PARAM_BG, nullptr),
        As<IUnits>()->GetCarbInfo(nullptr),
        As<IUnits>()->GetDisplayUnit(PARAM_BG, nullptr),
        As<IUnitConv>()->Convert(PARAM_BG, UNIT_MGDL, 1, UNIT_MMOL, nullptr),
        As<IPresentation>()->GetMeasDisplayText(PARAM_BG, 1, 1, MTRANGE_IN_RANGE, nullptr),
        As<IPresentation>()->GetValueFromText(nullptr, nullptr),
    };
    // All results are collected first and compared here, so one wrong answer does not hide the
    // others; the index gives the position in the list above.
    for (std::size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], E_POINTER) << "call " << i;
    (void)value;
}

} // namespace

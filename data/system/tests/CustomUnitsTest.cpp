// Custom carbohydrate units through the measurement object over a real
// database: validation before anything is stored, the full unit list,
// names, changes and conversions with a unit's stored grams.
#include "OrviaServerFixture.h"

#include <cmath>

#include "platform/com/Bstr.h"

using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::BstrToUtf8;
using platform::com::ComPtr;

namespace {

// Exercises custom carbohydrate units through one measurement object, seen through its unit,
// conversion and presentation interfaces. SetUp creates the object and sets its locale first. Add
// stores a unit and returns the id assigned to it, counting from 100, and Text reads a name or
// abbreviation back. The stored grams then drive the conversions and the display limits, while
// Rows looks at CUSTOM_UNIT directly to show what was or was not written.
class CustomUnitsTest : public OrviaData::testing::OrviaServerFixture {
protected:
    void SetUp() override
    {
        OrviaServerFixture::SetUp();
        units = Create<IUnits>(CLSID_CoMeasurement);
        ASSERT_EQ(units.As<ILocale>()->SetLocale(1033), S_OK);
    }
    _E_UNIT_OF_MEAS Add(const std::string& name, const std::string& abbr, double grams)
    {
        Bstr n(name), a(abbr);
        // The kind passed in does not decide the outcome: a unit added as CARB_STANDARD is listed
        // as CARB_CUSTOM.
        _S_CARB_INFO carb{UNIT_NONE, CARB_STANDARD, n.Get(), a.Get(), grams};
        EXPECT_EQ(units->AddCustomCarb(&carb), S_OK);
        return carb.eUnit;
    }
    // Taking a pointer to member lets one helper serve GetUnitName and GetUnitAbbr. When the call
    // fails the Bstr stays empty, so the result is an empty string.
    std::string Text(HRESULT (IUnits::*get)(_E_UNIT_OF_MEAS, BSTR*), _E_UNIT_OF_MEAS unit, HRESULT expected = S_OK)
    {
        Bstr text;
        EXPECT_EQ((units.Get()->*get)(unit, text.GetAddress()), expected);
        return text.ToUtf8();
    }

    ComPtr<IUnits> units;
};

TEST_F(CustomUnitsTest, InvalidUnitsAreRefusedBeforeAnythingIsStored)
{
    // Each case breaks one field and expects the others to be valid. The long name has 21
    // characters and the long abbreviation five. NaN gets its own result because it compares
    // neither below nor above a limit.
    const struct {
        const char* name;
        const char* abbr;
        double grams;
        _S_CUSTOM_CARB_VALIDATION valid;
    } cases[] = {
        {"", "SL", 15, {DATA_VALID, DATA_VALID, DATA_REQUIRED_DATA_MISSING, DATA_VALID, DATA_VALID}},
        {"Slice", "SLICE", 15, {DATA_VALID, DATA_VALID, DATA_VALID, DATA_TEXT_EXCEEDS_MAX_LEN, DATA_VALID}},
        {"Slice", "SL", 0, {DATA_VALID, DATA_VALID, DATA_VALID, DATA_VALID, DATA_BELOW_LIMIT}},
        {"Slice", "SL", 100, {DATA_VALID, DATA_VALID, DATA_VALID, DATA_VALID, DATA_ABOVE_LIMIT}},
        {"A name of twenty-one!",
         "SL",
         15,
         {DATA_VALID, DATA_VALID, DATA_TEXT_EXCEEDS_MAX_LEN, DATA_VALID, DATA_VALID}},
        {"Slice", "SL", std::nan(""), {DATA_VALID, DATA_VALID, DATA_VALID, DATA_VALID, DATA_INVALID_VALUE}},
    };
    for (const auto& c : cases) {
        Bstr name(c.name), abbr(c.abbr);
        _S_CARB_INFO carb{UNIT_NONE, CARB_CUSTOM, name.Get(), abbr.Get(), c.grams};
        // Adding runs the same validation but returns just the overall error; ValidateCustomCarb
        // also tells which field is at fault.
        EXPECT_EQ(units->AddCustomCarb(&carb), E_ODT_VALIDATION_ERR) << c.name << c.grams;
        _S_CUSTOM_CARB_VALIDATION valid{};
        EXPECT_EQ(units->ValidateCustomCarb(&carb, &valid), E_ODT_VALIDATION_ERR);
        EXPECT_EQ(valid.pszName, c.valid.pszName) << c.name;
        EXPECT_EQ(valid.pszAbbr, c.valid.pszAbbr) << c.abbr;
        EXPECT_EQ(valid.dConvFactor, c.valid.dConvFactor) << c.grams;
    }
    EXPECT_TRUE(Rows("SELECT * FROM CUSTOM_UNIT").empty());
}

TEST_F(CustomUnitsTest, AllUnitsListCustomOnesLast)
{
    Add("Slice", "SL", 15);
    Add("O'Brien's cup", "CUP", 30);
    Add("Scoop", "SC", 6);
    _S_CARB_INFO* carbs = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(units->GetAllCarbsInfo(&carbs, &count), S_OK);
    // Nine standard units plus the three added above.
    ASSERT_EQ(count, 12);
    EXPECT_EQ(carbs[0].eUnit, UNIT_CARB_GRAM);
    EXPECT_EQ(carbs[0].eCarbConv, CARB_STANDARD);
    const double grams[] = {15, 30, 6};
    for (int i = 0; i < 3; ++i) {
        // Custom units follow in id order, not by name or grams: index 9 is unit 100 with 15
        // grams, index 10 is 101 with 30, index 11 is 102 with 6.
        EXPECT_EQ(carbs[9 + i].eUnit, 100 + i);
        EXPECT_EQ(carbs[9 + i].eCarbConv, CARB_CUSTOM);
        EXPECT_EQ(carbs[9 + i].dConvFactor, grams[i]);
    }
    EXPECT_EQ(BstrToUtf8(carbs[10].pszName), "O'Brien's cup");
    // Every entry owns two strings, which must be freed before the array that points to them.
    for (std::int16_t i = 0; i < count; ++i) {
        SysFreeString(carbs[i].pszName);
        SysFreeString(carbs[i].pszAbbr);
    }
    CoTaskMemFree(carbs);

    const auto unit = static_cast<_E_UNIT_OF_MEAS>(101);
    EXPECT_EQ(Text(&IUnits::GetUnitName, unit), "O'Brien's cup");
    EXPECT_EQ(Text(&IUnits::GetUnitAbbr, unit), "CUP");
    EXPECT_EQ(Text(&IUnits::GetUnitName, static_cast<_E_UNIT_OF_MEAS>(150), E_ODT_RECORD_NOT_FOUND), "");
}

TEST_F(CustomUnitsTest, ChangesAndDeletions)
{
    const _E_UNIT_OF_MEAS unit = Add("Slice", "SL", 15);
    Bstr name("Thick slice"), abbr("TS");
    _S_CARB_INFO changed{unit, CARB_CUSTOM, name.Get(), abbr.Get(), 20};
    ASSERT_EQ(units->UpdateCustomCarb(&changed), S_OK);
    // Only the unit is input here; the other members start with values the stored unit does not
    // have, so the checks show that GetCarbInfo filled them.
    _S_CARB_INFO read{unit, CARB_UNKNOWN, nullptr, nullptr, 0};
    ASSERT_EQ(units->GetCarbInfo(&read), S_OK);
    EXPECT_EQ(read.eCarbConv, CARB_CUSTOM);
    EXPECT_EQ(BstrToUtf8(read.pszName), "Thick slice");
    EXPECT_EQ(BstrToUtf8(read.pszAbbr), "TS");
    EXPECT_EQ(read.dConvFactor, 20);
    SysFreeString(read.pszName);
    SysFreeString(read.pszAbbr);

    changed.eUnit = static_cast<_E_UNIT_OF_MEAS>(150);
    // Updating an absent unit is an error, whereas deleting one below succeeds.
    EXPECT_EQ(units->UpdateCustomCarb(&changed), E_ODT_RECORD_NOT_FOUND);
    // A built-in unit cannot be deleted. The row count after these two calls shows that neither
    // touched the stored unit.
    EXPECT_EQ(units->DeleteCustomCarb(UNIT_CARB_BE), E_ODT_INVALID_ARG);
    EXPECT_EQ(units->DeleteCustomCarb(static_cast<_E_UNIT_OF_MEAS>(150)), S_OK);
    EXPECT_EQ(Rows("SELECT * FROM CUSTOM_UNIT").size(), 1u);
    EXPECT_EQ(units->DeleteCustomCarb(unit), S_OK);
    EXPECT_TRUE(Rows("SELECT * FROM CUSTOM_UNIT").empty());
}

TEST_F(CustomUnitsTest, ConversionsUseTheStoredGrams)
{
    const _E_UNIT_OF_MEAS scoop = Add("Scoop", "SC", 6);
    auto conv = units.As<IUnitConv>();
    double value = -1;
    // 30 grams at 6 grams a scoop make 5 scoops.
    ASSERT_EQ(conv->FromStandard(PARAM_CARBOHYDRATE, 30, scoop, &value), S_OK);
    EXPECT_DOUBLE_EQ(value, 5);
    // Conversion goes through grams: 2 scoops are 12 grams, which is exactly 1 BE.
    ASSERT_EQ(conv->Convert(PARAM_CARBOHYDRATE, scoop, 2, UNIT_CARB_BE, &value), S_OK);
    EXPECT_DOUBLE_EQ(value, 1);
    // Resetting to -1 shows that a failed conversion leaves the caller's value alone.
    value = -1;
    EXPECT_EQ(conv->ToStandard(PARAM_CARBOHYDRATE, static_cast<_E_UNIT_OF_MEAS>(150), 1, &value),
              E_ODT_RECORD_NOT_FOUND);
    EXPECT_EQ(value, -1);

    // Shown in the custom unit, carbohydrates get the gram limits converted.
    _S_MEAS_CATEGORY_UNIT display[] = {{PARAM_CARBOHYDRATE, scoop}};
    // The presentation interface takes its unit from the display units, so this must come before
    // the parameters are read.
    ASSERT_EQ(units->PutDisplayUnits(display, 1), S_OK);
    _S_MEAS_DISPLAY_PARAM params{};
    ASSERT_EQ(units.As<IPresentation>()->GetMeasDisplayParameters(PARAM_CARBOHYDRATE, &params), S_OK);
    EXPECT_EQ(params.eUnit, scoop);
    EXPECT_EQ(params.dMaxLimit, 42); // floor(255 / 6)
    EXPECT_EQ(params.dMinLimit, 0);
    EXPECT_EQ(params.nPrecision, 0);
}

} // namespace

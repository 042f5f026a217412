// Display texts of diary values through fakes of the stores' interfaces.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "VelUtilities/CFormatOrvData.h"
#include "VelUtilities/Locale.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"

using namespace VELORVIADATALib;
using platform::com::AllocBstr;
using VELMETAPATIENTLib::_S_PATIENT_INSULIN;

namespace {

// Interfaces living on the test's stack: references are not counted.
template <class I>
struct Fake : I {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    // The count never reaches zero and nothing is deleted here, because the objects belong to the
    // fixture and stay alive whatever AddRef and Release calls the formatter makes.
    ULONG Release() override { return 1; }
};

// The format must take exactly one double. snprintf writes the decimal sign of the C locale, which
// setting LC_ALL in the environment does not change by itself, so the fakes start from a dot and
// put in the comma themselves.
std::string Text(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The wording depends on the parameter and on std, so an expected string also shows which
// arguments the formatter passed on. Members answering E_NOTIMPL give it a failure code rather
// than an invented text.
struct FakePresentation : Fake<IPresentation> {
    std::string decimal = ".";
    HRESULT GetMeasDisplayParameters(_E_MEAS_PARAM, _S_MEAS_DISPLAY_PARAM*) override { return E_NOTIMPL; }
    HRESULT GetMeasDisplayText(_E_MEAS_PARAM param, double value, std::int32_t std, _E_METER_RANGE range,
                               BSTR* text) override
    {
        // The high range wins over the number, so 5.5 gives "HI". The comma expression stores the
        // text first and then yields S_OK as the result.
        if (param == PARAM_BG && range == MTRANGE_HIGH_RANGE) return *text = AllocBstr("HI"), S_OK;
        // For PARAM_BG a nonzero std gives a bare whole number and zero gives one decimal with
        // mmol/L. For carbohydrates std chooses between grams and BE: 40 becomes "40 g", 12.5
        // becomes "12.5 BE". Other parameters get a percent sign whatever std is, which serves the
        // HbA1c text.
        std::string t = param == PARAM_BG             ? (std ? Text("%.0f", value) : Text("%.1f", value) + " mmol/L")
                        : param == PARAM_CARBOHYDRATE ? (std ? Text("%.0f g", value) : Text("%.1f BE", value))
                                                      : Text("%.1f%%", value);
        // Swapping after the unit has been added works because none of the units above contains a
        // dot.
        if (decimal != ".")
            for (char& c : t) c = c == '.' ? ',' : c;
        *text = AllocBstr(t);
        return S_OK;
    }
    HRESULT GetCSVMeasDisplayText(_E_MEAS_PARAM, double, std::int32_t, _E_METER_RANGE, BSTR*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetItemDisplayParameters(_S_ITEM_DISPLAY_PARAM*) override { return E_NOTIMPL; }
    HRESULT GetItemDisplayText(_E_DISPLAY_ITEM, double, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetCSVItemDisplayText(_E_DISPLAY_ITEM, double, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetNumberAsDisplayText(double value, std::int16_t precision, BSTR* text) override
    {
        // Precision 0 prints 4.0 as "4"; any other precision prints exactly one decimal.
        std::string t = Text(precision ? "%.1f" : "%.0f", value);
        if (decimal != ".")
            for (char& c : t) c = c == '.' ? ',' : c;
        *text = AllocBstr(t);
        return S_OK;
    }
    HRESULT GetValueFromText(BSTR, double*) override { return E_NOTIMPL; }
};

struct FakeEvents : Fake<IEvents> {
    HRESULT GetAllEvents(_S_EVENT**, std::int16_t*) override { return E_NOTIMPL; }
    // The number in the name tells which event was looked up. The string is allocated for the
    // call, and under COM's rules for out parameters the caller frees it.
    HRESULT GetEventName(_E_EVENT event, BSTR* name) override
    {
        *name = AllocBstr("Event " + std::to_string(event));
        return S_OK;
    }
};

struct FakeInsulins : Fake<IInsulins> {
    HRESULT GetAllInsulins(_S_INSULIN**, std::int16_t*) override { return E_NOTIMPL; }
    // Name and abbreviation differ in form, "Insulin 7" and "I7", so the expected texts reveal
    // that the formatter shows the abbreviation.
    HRESULT GetInsulinName(_E_INSULIN insulin, BSTR* name, BSTR* abbr) override
    {
        *name = AllocBstr("Insulin " + std::to_string(insulin));
        *abbr = AllocBstr("I" + std::to_string(insulin));
        return S_OK;
    }
    HRESULT GetTesseraMeterSpecificInsulins(_S_INSULIN**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT IsTesseraSupportedInsulin(_E_INSULIN) override { return E_NOTIMPL; }
    HRESULT ConvertOldInsulin(_E_INSULIN*) override { return E_NOTIMPL; }
};

// The patient calls insulin 3 "Mine" and gives insulin 1 no abbreviation.
struct FakePatientInsulins : Fake<VELMETAPATIENTLib::IPatientInsulins> {
    // The array and the strings inside it pass to the caller, as COM has it for out parameters.
    // Insulins other than 1 and 3 are not in this list, so their text has to come from
    // FakeInsulins.
    HRESULT GetInsulinsInfo(std::int32_t* uses, _S_PATIENT_INSULIN** info, std::int16_t* count) override
    {
        *uses = 1;
        *count = 2;
        *info = static_cast<_S_PATIENT_INSULIN*>(CoTaskMemAlloc(2 * sizeof(_S_PATIENT_INSULIN)));
        (*info)[0] = {1, static_cast<_E_INSULIN>(1), AllocBstr("")};
        (*info)[1] = {2, static_cast<_E_INSULIN>(3), AllocBstr("Mine")};
        return S_OK;
    }
    HRESULT PutInsulinsInfo(std::int32_t, _S_PATIENT_INSULIN*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT ValidateInsulinsInfo(_S_PATIENT_INSULIN*, VELMETAPATIENTLib::_S_PATIENT_INSULIN_VALIDATION*,
                                 std::int16_t) override
    {
        return E_NOTIMPL;
    }
    HRESULT ValidateInsulinsUIInfo(_S_PATIENT_INSULIN*, VELMETAPATIENTLib::_S_PATIENT_INSULIN_VALIDATION*,
                                   std::int16_t) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_PATIENT_INSULIN_CRITERIA*) override { return E_NOTIMPL; }
    HRESULT ValidateTesseraMeterInsulins() override { return E_NOTIMPL; }
};

class CFormatOrvDataTest : public ::testing::Test {
protected:
    // Sets locale, decimal sign and interfaces together, and may be called again within a test, as
    // the loop over the languages does. A failed ASSERT_TRUE leaves only this function, so the
    // calling test goes on.
    void Use(unsigned long locale)
    {
        ASSERT_TRUE(VelUtilities::SetLocale(locale));
        presentation.decimal = locale == 1031 ? "," : ".";
        format.Initialize({nullptr, &presentation, &events, &insulins, &patientInsulins});
    }
    // The locale outlives the fixture, so it goes back to 1033, or a German test would affect the
    // next one in the process.
    void TearDown() override { VelUtilities::SetLocale(1033); }

    FakePresentation presentation;
    FakeEvents events;
    FakeInsulins insulins;
    FakePatientInsulins patientInsulins;
    // Declared last and so destroyed first, while the fakes it was given pointers to still exist.
    CFormatOrvData format;
};

_E_INSULIN Ins(int n) { return static_cast<_E_INSULIN>(n); }
_E_EVENT Ev(int n) { return static_cast<_E_EVENT>(n); }

struct Expected {
    unsigned long locale;
    std::string events, insulin, hba1c, exercise, carbs;
};

TEST_F(CFormatOrvDataTest, RecordTextsUnderEachLanguage)
{
    for (const Expected& e : {Expected{1033, "Event 2, Event 5, Control Level 1, Temperature warning, Meter flag 32",
                                       "2.5 Mine\n4 I7", "HbA1c: 6.5%", "Light 1:05", "12.5 BE"},
                              Expected{1031, "Event 2; Event 5; Control Level 1; Temperature warning; Meter flag 32",
                                       "2,5 Mine\n4 I7", "HbA1c: 6,5%", "Light 1:05", "12,5 BE"}}) {
        SCOPED_TRACE(e.locale);
        Use(e.locale);
        // The two zero events add nothing and the others keep their order. Flag 0x20 comes out as
        // its decimal number, "Meter flag 32". The list separator follows the language: a
        // semicolon in German, where the comma is the decimal sign.
        EXPECT_EQ(e.events, format.FormatEvents({{Ev(2), Ev(0), Ev(5), Ev(0)}, 0x1 | 0x4 | 0x20, 1}));
        // The empty middle pair leaves no blank line. Insulin 3 takes the patient's own "Mine",
        // while 7 is not in the patient's list and takes "I7".
        EXPECT_EQ(e.insulin, format.FormatInsulin({{2.5, 0, 4.0}, {Ins(3), Ins(0), Ins(7)}}));
        EXPECT_EQ(e.hba1c, format.FormatHbA1c(6.5));
        // 65 minutes are 1 hour and 5 minutes, with the minutes padded to two digits.
        EXPECT_EQ(e.exercise, format.FormatExercise(1, 65));
        EXPECT_EQ(e.carbs, format.FormatCarbohydrates(12.5, false));
    }
}

TEST_F(CFormatOrvDataTest, BloodGlucoseAndCarbohydrates)
{
    Use(1033);
    // Zero gives an empty text instead of "0", and the same holds for carbohydrates below.
    EXPECT_EQ("", format.FormatBG(0, MTRANGE_IN_RANGE));
    EXPECT_EQ("120", format.FormatBG(120, MTRANGE_IN_RANGE));
    EXPECT_EQ("HI", format.FormatBG(5.5, MTRANGE_HIGH_RANGE));
    EXPECT_EQ("", format.FormatCarbohydrates(0, true));
    EXPECT_EQ("40 g", format.FormatCarbohydrates(40, true));
}

TEST_F(CFormatOrvDataTest, InsulinPairsAndLineFeeds)
{
    Use(1033);
    // Doses and insulins pair up by index, and a pair lacking either one adds neither text nor
    // line feed, so 5 units of insulin 0 are dropped. A dose of 0.005 counts as none. Insulin 1
    // falls back to "I1" because the patient's abbreviation for it is empty.
    const struct {
        CFormatOrvData::S_DD_INSULIN_INFO info;
        std::string text;
    } cases[] = {
        {{{0, 0, 0}, {Ins(0), Ins(0), Ins(0)}}, ""},
        {{{0, 3, 0}, {Ins(0), Ins(3), Ins(0)}}, "3 Mine"},
        {{{4.5, 0, 0}, {Ins(2), Ins(0), Ins(0)}}, "4.5 I2"},
        {{{4, 0, 2}, {Ins(1), Ins(0), Ins(3)}}, "4 I1\n2 Mine"},
        {{{4, 2, 0}, {Ins(1), Ins(2), Ins(0)}}, "4 I1\n2 I2"},
        {{{1, 2, 3}, {Ins(1), Ins(2), Ins(3)}}, "1 I1\n2 I2\n3 Mine"},
        {{{0.005, 2, 0}, {Ins(1), Ins(2), Ins(0)}}, "2 I2"},
        {{{5, 0, 0}, {Ins(0), Ins(0), Ins(0)}}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, format.FormatInsulin(c.info));
}

TEST_F(CFormatOrvDataTest, KetoneLevelsAndExercise)
{
    Use(1033);
    const char* names[] = {"Negative", "Trace", "Small", "Moderate", "Large", "Very large"};
    // Adding 0.7 proves that the level is cut and not rounded: 1.7 must still give "Trace", where
    // rounding would give "Small".
    for (int level = 0; level <= 5; ++level)
        EXPECT_EQ(std::string("Ketones: ") + names[level], format.FormatKetones(level + 0.7));
    // A meter's value beyond the level codes is shown, not left blank.
    EXPECT_EQ("Ketones: 6", format.FormatKetones(6));
    EXPECT_EQ("Ketones: 12", format.FormatKetones(12));
    EXPECT_EQ("Ketones: 12.5", format.FormatKetones(12.5));
    // A negative level keeps the label but gets neither a name nor a number.
    EXPECT_EQ("Ketones: ", format.FormatKetones(-1));
    EXPECT_EQ("", format.FormatExercise(0, 30));
    EXPECT_EQ("Strenuous 0:45", format.FormatExercise(3, 45));
}

TEST_F(CFormatOrvDataTest, GermanProcessLocaleGivesTheSameTexts)
{
    const char* old = std::getenv("LC_ALL");
    // Copied before setenv, which may overwrite the text getenv returned. Afterwards the pointer
    // just tells whether the variable was set, so that it is restored or removed accordingly.
    const std::string saved = old ? old : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    Use(1033);
    EXPECT_EQ("Event 2, Control Level 1", format.FormatEvents({{Ev(2), Ev(0), Ev(0), Ev(0)}, 0, 1}));
    EXPECT_EQ("2.5 Mine", format.FormatInsulin({{2.5, 0, 0}, {Ins(3), Ins(0), Ins(0)}}));
    EXPECT_EQ("Light 1:05", format.FormatExercise(1, 65));
    old ? setenv("LC_ALL", saved.c_str(), 1) : unsetenv("LC_ALL");
}

TEST_F(CFormatOrvDataTest, MissingInterfacesAreErrors)
{
    Use(1033);
    CFormatOrvData::S_DD_UNIT_LABELS labels;
    format.GetUnitLabels(labels);
    EXPECT_EQ("???", labels.bgUnit);
    EXPECT_EQ("???", labels.carbUnit);
    CFormatOrvData blank;
    // Without a call to Initialize there is no presentation interface to ask, and a nonzero value
    // then throws instead of giving an empty text.
    EXPECT_THROW(blank.FormatBG(100, MTRANGE_IN_RANGE), platform::com::ComError);
}

} // namespace

/*
 * Pins down how Variant converts between types and who owns its strings. Tables of cases drive the
 * conversions, either through VariantChangeType, which writes to a separate target, or through the
 * member ChangeType, which converts in place and keeps the old value on failure. The remaining
 * tests cover null and empty values, copies and moves, and variants that only refer to a variable
 * elsewhere.
 */
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <clocale>

using platform::com::Bstr;
using platform::com::Variant;

namespace {
struct ToText {
    Variant value;
    USHORT flags;
    const char* text;
};
} // namespace

TEST(Variant, ConvertsToTextIndependentOfLocale)
{
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // decimal comma, where installed
    // True becomes -1, the value of VARIANT_TRUE, unless VARIANT_ALPHABOOL asks for words. A date
    // at midnight is written without a time.
    const ToText cases[] = {
        {Variant(SHORT(-12)), 0, "-12"},
        {Variant(LONG(123456)), 0, "123456"},
        {Variant(2.5), 0, "2.5"},
        {Variant(0.1f), 0, "0.1"},
        {Variant(true), 0, "-1"},
        {Variant(false), VARIANT_ALPHABOOL, "False"},
        {Variant::FromDate(platform::sys::MakeDate(2002, 3, 7, 0, 9, 5)), 0, "03/07/2002 00:09:05"},
        {Variant::FromDate(platform::sys::MakeDate(2002, 3, 7)), 0, "03/07/2002"},
        {Variant(), 0, ""},
    };
    for (const ToText& c : cases) {
        Variant v;
        ASSERT_EQ(VariantChangeType(&v, &c.value, c.flags, VT_BSTR), S_OK) << c.text;
        EXPECT_EQ(platform::com::BstrToUtf8(v.bstrVal), c.text);
    }
    // The locale belongs to the whole process, so it is set back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

namespace {
struct FromText {
    const char* text;
    VARTYPE vt;
    HRESULT result;
    double value; // read back as R8 when result is S_OK
};
} // namespace

TEST(Variant, ConvertsFromText)
{
    // Dates count days from 30 December 1899, which makes 7 March 2002 day 37322; 00:09:05 adds 9
    // * 60 + 5 = 545 of the day's 86400 seconds. A day that does not exist, such as 30 February,
    // is a type mismatch and does not roll over into March.
    const FromText cases[] = {
        {"42", VT_I4, S_OK, 42},
        {" -7 ", VT_I2, S_OK, -7},
        {"2.5", VT_I4, S_OK, 2}, // half to even
        {"3.5", VT_I4, S_OK, 4},
        {"1e3", VT_R8, S_OK, 1000},
        {"40000", VT_I2, DISP_E_OVERFLOW, 0},
        {"-1", VT_UI1, DISP_E_OVERFLOW, 0},
        {"12abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"1,5", VT_R8, DISP_E_TYPEMISMATCH, 0},
        {"true", VT_BOOL, S_OK, -1},
        {"0", VT_BOOL, S_OK, 0},
        {"2002-03-07 00:09:05", VT_DATE, S_OK, 37322.0 + 545.0 / 86400.0},
        {"03/07/2002", VT_DATE, S_OK, 37322.0},
        {"02/30/2002", VT_DATE, DISP_E_TYPEMISMATCH, 0},
    };
    for (const FromText& c : cases) {
        Variant v(c.text);
        HRESULT hr = v.ChangeType(c.vt);
        EXPECT_EQ(hr, c.result) << c.text;
        if (hr == S_OK) {
            EXPECT_EQ(v.vt, c.vt);
            // Reading the result back as a double lets one column hold the expected value for
            // numbers, booleans (-1 for true) and dates alike.
            ASSERT_EQ(v.ChangeType(VT_R8), S_OK);
            EXPECT_DOUBLE_EQ(v.dblVal, c.value) << c.text;
        } else {
            EXPECT_EQ(v.vt, VT_BSTR) << "a failed change leaves the value as it was";
        }
    }
}

TEST(Variant, NullAndEmpty)
{
    Variant null = Variant::Null();
    // Null refuses to become a number, whereas an empty variant below turns into 0.
    EXPECT_EQ(null.ChangeType(VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(null.vt, VT_NULL);
    Variant empty;
    ASSERT_EQ(empty.ChangeType(VT_I4), S_OK);
    EXPECT_EQ(empty.lVal, 0);
    Variant bad;
    // Only the type tag is set and no array stands behind it.
    bad.vt = VT_ARRAY | VT_I4;
    Variant out;
    EXPECT_EQ(VariantChangeType(&out, &bad, 0, VT_I4), DISP_E_BADVARTYPE);
    // Takes the false tag off again before the destructor runs, so that it does not try to free an
    // array that was never there.
    bad.vt = VT_EMPTY;
}

TEST(Variant, CopiesOwnTheirStrings)
{
    Variant a("text");
    Variant b = a;
    // Different pointers show that the copy has a string of its own, which is why b still reads
    // "text" after a is cleared.
    EXPECT_NE(a.bstrVal, b.bstrVal);
    a.Clear();
    EXPECT_EQ(a.vt, VT_EMPTY);
    std::string text;
    EXPECT_EQ(b.ToUtf8(text), S_OK);
    EXPECT_EQ(text, "text");
    Variant moved = std::move(b);
    // The move hands the string over and empties the source, so only one of the two frees it.
    EXPECT_EQ(b.vt, VT_EMPTY);
    EXPECT_EQ(moved.vt, VT_BSTR);
}

TEST(Variant, CurrencyAndReferencesConvert)
{
    SHORT level = 7;
    BSTR text = platform::com::AllocBstr("12.5");
    Variant inner(LONG(3));
    // The references point at level, text and inner, which have to outlive the cases. Currency
    // keeps four decimals: 0.00004 is 0.4 of its smallest unit and rounds to 0.
    struct Case {
        const char* what;
        Variant from;
        VARTYPE to;
        const char* expected;
    } cases[] = {
        {"currency to text", Variant(CY{105000}), VT_BSTR, "10.5"},
        {"text to currency", Variant("10.5"), VT_CY, "10.5"},
        {"double to currency", Variant(0.00004), VT_CY, "0"},
        {"reference to a short", Variant::ByRef(VT_I2, &level), VT_BSTR, "7"},
        {"reference to text", Variant::ByRef(VT_BSTR, &text), VT_R8, "12.5"},
        {"reference to a variant", Variant::ByRef(VT_VARIANT, &inner), VT_I2, "3"},
    };
    for (Case& c : cases) {
        Variant out;
        ASSERT_EQ(VariantChangeType(&out, &c.from, 0, c.to), S_OK) << c.what;
        EXPECT_EQ(out.vt, c.to) << c.what;
        std::string s;
        out.ToUtf8(s);
        EXPECT_EQ(s, c.expected) << c.what;
    }
    Variant cy("10.5");
    ASSERT_EQ(cy.ChangeType(VT_CY), S_OK);
    // 10.5 times 10000, the scale of a currency value.
    EXPECT_EQ(cy.cyVal.int64, 105000);
    // Clearing a reference leaves what it points to alone; copying through it owns a copy.
    Variant ref = Variant::ByRef(VT_BSTR, &text);
    Variant copy;
    ASSERT_EQ(VariantCopyInd(&copy, &ref), S_OK);
    ref.Clear();
    EXPECT_EQ(platform::com::BstrToUtf8(text), "12.5");
    EXPECT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, text);
    // None of the references owned this string, so the test frees what it allocated.
    SysFreeString(text);
}

// The filters' locale: each SetLocale loads the satellite of its language
// (ENU for locales without a code of their own), a locale whose satellite is
// missing leaves the object without one, and the description and extension
// texts come from the satellite loaded.
#include <string>

#include "FilterServerFixture.h"
#include "VelUtilities/GenErrors.h"
#include "platform/com/Bstr.h"

using namespace VELIMPORTEXPORTLib;
using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

// One text call of a filter through one of its interfaces.
struct TextCall {
    const char* name;
    CLSID clsid;
    // Takes IUnknown so that the same tests can run over export and import calls; each entry asks
    // for the interface it needs.
    HRESULT (*call)(IUnknown& filter, BSTR* text);
    const char* enu; // text with the US English satellite
    const char* eng; // text with the British English satellite
};

// The test framework finds this by argument type and prints the case name instead of the bytes of
// the struct. It must stay in the namespace of TextCall.
void PrintTo(const TextCall& c, std::ostream* os) { *os << c.name; }

// The returned reference owns nothing, because the count taken by QueryInterface is given back at
// once. It is valid only while the caller holds the object.
template <class I>
I& As(IUnknown& object)
{
    void* itf = nullptr;
    EXPECT_EQ(object.QueryInterface(I::Iid, &itf), S_OK);
    static_cast<I*>(itf)->Release(); // the test holds the object itself
    return *static_cast<I*>(itf);
}

// Only CsvExportDescr has different texts in the two languages, so that row is the one that shows
// which satellite is loaded. The others show that a text is available after each switch.
const TextCall c_texts[] = {
    {"CsvExportDescr", CLSID_CoCSVFile,
     [](IUnknown& f, BSTR* t) { return As<IOrvSnapExport>(f).GetExportFilterDescr(t); },
     "Logbook as Comma-Separated Values", "Diary as Comma-Separated Values"},
    {"CsvExportExt", CLSID_CoCSVFile,
     [](IUnknown& f, BSTR* t) { return As<IOrvSnapExport>(f).GetExportFilterFileExt(t); }, "CSV", "CSV"},
    {"KjfExportDescr", CLSID_CoKJFFile,
     [](IUnknown& f, BSTR* t) { return As<IOrvSnapExport>(f).GetExportFilterDescr(t); }, "Beacon Exchange File",
     "Beacon Exchange File"},
    {"KjfExportExt", CLSID_CoKJFFile,
     [](IUnknown& f, BSTR* t) { return As<IOrvSnapExport>(f).GetExportFilterFileExt(t); }, "KJF", "KJF"},
    {"KjfImportDescr", CLSID_CoKJFFile,
     [](IUnknown& f, BSTR* t) { return As<IOrvSnapImport>(f).GetImportFilterDescr(t); }, "Beacon Exchange File",
     "Beacon Exchange File"},
    {"KjfImportExt", CLSID_CoKJFFile,
     [](IUnknown& f, BSTR* t) { return As<IOrvSnapImport>(f).GetImportFilterFileExt(t); }, "KJF", "KJF"},
};

class FilterLocaleTest : public ImportExport::testing::FilterServerFixture,
                         public ::testing::WithParamInterface<TextCall> {
protected:
    void SetUp() override
    {
        FilterServerFixture::SetUp();
        // Each test gets a new filter on which no locale has been set, which
        // FreshObjectHasNoSatellite relies on.
        filter = Create<IUnknown>(GetParam().clsid);
        ASSERT_TRUE(filter);
    }
    HRESULT SetLocale(std::uint32_t locale) { return As<ILocale>(*filter.Get()).SetLocale(locale); }
    // The text call's result, with the text in `text`.
    HRESULT Text(std::string& text)
    {
        Bstr result;
        const HRESULT hr = GetParam().call(*filter.Get(), result.GetAddress());
        // The marker keeps a null result apart from an empty text.
        text = result.Get() ? result.ToUtf8() : "<null>";
        return hr;
    }
    ComPtr<IUnknown> filter;
};

TEST_P(FilterLocaleTest, FreshObjectHasNoSatellite)
{
    std::string text;
    EXPECT_EQ(Text(text), E_UNEXPECTED);
    EXPECT_EQ(text, "<null>");
}

// The pointer is checked before the satellite: without a locale the answer is E_POINTER and not
// the E_UNEXPECTED of a fresh object.
TEST_P(FilterLocaleTest, NullOutPointer)
{
    EXPECT_EQ(GetParam().call(*filter.Get(), nullptr), E_POINTER);
    ASSERT_EQ(SetLocale(1033), S_OK);
    EXPECT_EQ(GetParam().call(*filter.Get(), nullptr), E_POINTER);
}

TEST_P(FilterLocaleTest, SwitchesBetweenUsAndBritishEnglish)
{
    std::string text;
    ASSERT_EQ(SetLocale(1033), S_OK);
    EXPECT_EQ(Text(text), S_OK);
    EXPECT_EQ(text, GetParam().enu);
    ASSERT_EQ(SetLocale(2057), S_OK);
    EXPECT_EQ(Text(text), S_OK);
    EXPECT_EQ(text, GetParam().eng);
    // Going back to the first language shows that a later SetLocale replaces the satellite each
    // time and not just once.
    ASSERT_EQ(SetLocale(1033), S_OK);
    EXPECT_EQ(Text(text), S_OK);
    EXPECT_EQ(text, GetParam().enu);
}

TEST_P(FilterLocaleTest, LocaleWithoutCodeOfItsOwnGetsUsEnglish)
{
    std::string text;
    // Starting from British English means that locale 0 has to replace loaded texts. 0x0C09 is
    // Australian English, which gets the US texts and not the British ones.
    ASSERT_EQ(SetLocale(2057), S_OK);
    for (std::uint32_t locale : {0u, 0x400u, 0x0C09u, 12345u}) {
        EXPECT_EQ(SetLocale(locale), S_OK) << locale;
        EXPECT_EQ(Text(text), S_OK);
        EXPECT_EQ(text, GetParam().enu) << locale;
    }
}

TEST_P(FilterLocaleTest, ALanguageWithoutItsSatelliteTakesTheEnglishTexts)
{
    std::string text;
    ASSERT_EQ(SetLocale(2057), S_OK);
    // The call succeeds, and the texts are the US English ones rather than the British ones loaded
    // before. The object can still switch to 2057 afterwards.
    EXPECT_EQ(SetLocale(1031), S_OK); // German is not shipped
    EXPECT_EQ(Text(text), S_OK);
    EXPECT_EQ(text, GetParam().enu);
    ASSERT_EQ(SetLocale(2057), S_OK);
    EXPECT_EQ(Text(text), S_OK);
    EXPECT_EQ(text, GetParam().eng);
}

TEST_P(FilterLocaleTest, EachObjectKeepsItsOwnLanguage)
{
    ComPtr<IUnknown> other = Create<IUnknown>(GetParam().clsid);
    ASSERT_TRUE(other);
    // The other object is set first and read last. If the language were shared, the later
    // SetLocale(1033) would change its description to the US text.
    ASSERT_EQ(As<ILocale>(*other.Get()).SetLocale(2057), S_OK);
    ASSERT_EQ(SetLocale(1033), S_OK);
    Bstr otherText;
    EXPECT_EQ(GetParam().call(*other.Get(), otherText.GetAddress()), S_OK);
    EXPECT_EQ(otherText.ToUtf8(), GetParam().eng);
    std::string text;
    EXPECT_EQ(Text(text), S_OK);
    EXPECT_EQ(text, GetParam().enu);
}

// The case name becomes part of the test name, so it has to be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, FilterLocaleTest, ::testing::ValuesIn(c_texts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

/*
 * Checks the conversions between GUID values and their braced text, in narrow strings through
 * ParseGuid and GuidToString and in UTF-16 through the COM functions. The tests share no state.
 */
#include "platform/com/Guid.h"

#include <gtest/gtest.h>

using platform::com::GuidToString;
using platform::com::ParseGuid;

TEST(Guid, RegistryTextRoundTrips)
{
    constexpr GUID g = "{4150B493-6A2C-11D5-9FAF-00E029102EFB}"_guid;
    EXPECT_EQ(g.Data1, 0x4150B493u);
    EXPECT_EQ(g.Data2, 0x6A2C);
    EXPECT_EQ(g.Data3, 0x11D5);
    EXPECT_EQ(g.Data4[0], 0x9F);
    EXPECT_EQ(g.Data4[7], 0xFB);
    EXPECT_EQ(GuidToString(g), "{4150B493-6A2C-11D5-9FAF-00E029102EFB}");
    // Lower-case digits are accepted on input, though GuidToString writes upper case.
    auto parsed = ParseGuid("{4150b493-6a2c-11d5-9faf-00e029102efb}");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, g);
}

TEST(Guid, MalformedTextIsRefused)
{
    const char* bad[] = {
        "",
        "4150B493-6A2C-11D5-9FAF-00E029102EFB",    // no braces
        "{4150B493-6A2C-11D5-9FAF-00E029102EF}",   // short
        "{4150B493-6A2C-11D5-9FAF-00E029102EFBB}", // long
        "{4150B493-6A2C-11D5-9FAF_00E029102EFB}",  // wrong separator
        "{4150B493-6A2C-11D5-9FAF-00E029102EFG}",  // not hexadecimal
        "{4150B4936-A2C-11D5-9FAF-00E029102EFB}",  // hyphen misplaced
        " {4150B493-6A2C-11D5-9FAF-00E029102EFB}", // leading blank
        "(4150B493-6A2C-11D5-9FAF-00E029102EFB)",
    };
    for (const char* text : bad) EXPECT_FALSE(ParseGuid(text)) << text;
}

TEST(Guid, Utf16Forms)
{
    constexpr GUID g = "{00020400-0000-0000-C000-000000000046}"_guid;
    // The text has 38 characters and needs one more for the terminating zero. The length returned
    // counts that zero, hence 39, and a buffer of 38 gives 0.
    OLECHAR text[39];
    EXPECT_EQ(StringFromGUID2(g, text, 39), 39);
    EXPECT_EQ(std::u16string(text), u"{00020400-0000-0000-C000-000000000046}");
    EXPECT_EQ(StringFromGUID2(g, text, 38), 0);
    IID iid{};
    EXPECT_EQ(IIDFromString(text, &iid), S_OK);
    EXPECT_EQ(iid, g);
    EXPECT_EQ(IIDFromString(u"{nonsense}", &iid), CO_E_IIDSTRING);
    CLSID clsid{};
    // The same bad text gives another code here than from IIDFromString, so a caller cannot test
    // both functions against one constant.
    EXPECT_EQ(CLSIDFromString(u"{nonsense}", &clsid), CO_E_CLASSSTRING);
}

/*
 * Checks BSTR handling at two levels, the raw allocation functions and the Bstr wrapper: null
 * input, stored length, UTF-8 conversion and the passing of ownership between the two.
 */
#include "platform/com/Bstr.h"

#include <gtest/gtest.h>

using platform::com::Bstr;

TEST(Bstr, NullCountsAsEmpty)
{
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(platform::com::BstrToUtf8(nullptr), "");
    Bstr empty;
    EXPECT_TRUE(empty.Empty());
    EXPECT_EQ(empty, Bstr(""));
}

TEST(Bstr, LengthPrefixAllowsEmbeddedZeros)
{
    const OLECHAR text[] = {u'a', 0, u'b'};
    BSTR b = SysAllocStringLen(text, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(SysStringByteLen(b), 6u);
    EXPECT_EQ(b[3], 0); // still zero-terminated
    ASSERT_TRUE(SysReAllocString(&b, u"longer text"));
    EXPECT_EQ(SysStringLen(b), 11u);
    SysFreeString(b);
}

TEST(Bstr, WrapperCopiesConvertsAndHandsOut)
{
    Bstr name("Zähler €");
    // Length counts UTF-16 units, not UTF-8 bytes: six letters, a space and the euro sign give 8.
    EXPECT_EQ(name.Length(), 8u);
    EXPECT_EQ(name.ToUtf8(), "Zähler €");
    Bstr copy = name;
    EXPECT_NE(copy.Get(), name.Get());
    EXPECT_EQ(copy, name);
    BSTR out = name.Copy();
    EXPECT_EQ(platform::com::BstrToUtf8(out), "Zähler €");
    SysFreeString(out);

    Bstr filled;
    *filled.GetAddress() = SysAllocString(u"from a callee");
    EXPECT_EQ(filled.ToUtf8(), "from a callee");
    // Detach leaves the wrapper null, so the string has one owner at a time and is freed once, by
    // the wrapper it is attached to next.
    BSTR detached = filled.Detach();
    EXPECT_EQ(filled.Get(), nullptr);
    Bstr owner = Bstr::Attach(detached);
    EXPECT_EQ(owner.ToUtf8(), "from a callee");
}

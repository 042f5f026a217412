// Only absolute http and https addresses with a host reach the opener.
#include "platform/ui/UrlOpener.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

struct AddressCase {
    const char* text;
    bool opens;
};

class WebAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddress, OnlyHttpAndHttpsWithAHostReachTheOpener)
{
    const AddressCase& c = GetParam();
    // Has to exist before the call, since it stands in for the opener and records what reaches it.
    UrlOpenerRecorder opener;
    EXPECT_EQ(OpenWebAddress(c.text), c.opens) << c.text;
    // An accepted address must arrive exactly as written, upper case and port included; a refused
    // one must not arrive at all.
    if (c.opens)
        EXPECT_EQ(opener.Calls(), std::vector<std::string>{c.text});
    else
        EXPECT_TRUE(opener.Calls().empty()) << c.text;
}

const AddressCase kAddresses[] = {
    {"http://www.example.com/", true},
    {"https://www.example.com/care?lang=en", true},
    {"HTTPS://WWW.EXAMPLE.COM", true},
    {"Http://example.com:8080/x", true},
    {"file:///bin/sh", false},
    {"/usr/bin/xterm", false},
    {"javascript:x", false},
    {"", false},
    {"http://", false},
    {"http:/relative/path", false},
    {"www.example.com", false},
    {"ftp://example.com/", false},
    {"mailto:care@example.com", false},
};

INSTANTIATE_TEST_SUITE_P(Addresses, WebAddress, ::testing::ValuesIn(kAddresses));

TEST(UrlOpener, AFailingOpenerIsReported)
{
    UrlOpenerRecorder opener;
    // The address is good and the call is still recorded, so the false result comes from the
    // opener's answer and not from a refusal beforehand.
    opener.answer = false;
    EXPECT_FALSE(OpenWebAddress("https://www.example.com/"));
    EXPECT_EQ(opener.Calls(), std::vector<std::string>{"https://www.example.com/"});
}

} // namespace

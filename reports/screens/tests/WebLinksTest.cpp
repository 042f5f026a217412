// The web-links screen's buttons: which registry value each reads and when,
// which addresses open, and what the user is told when one cannot.
#include "ScreensFixture.h"

#include "platform/registry/RegKey.h"
#include "platform/ui/ModalAnswers.h"
#include "platform/ui/UrlOpener.h"

#include <QApplication>
#include <QTest>

using namespace screens_testing;
using platform::ui::ModalAnswers;
using platform::ui::ScopedModalAnswers;
namespace registry = platform::registry;

namespace {

const std::string kLinks = "Software\\Corvane\\Beacon\\CurrentVersion\\WebLinks";
constexpr int kContinue = 3;
// Titles of VelUtilities' messages 0x4F2F0028 and 0x4F2F002A.
const QString kRegistryError = QStringLiteral("Registry Error");
const QString kWebLinkFailed = QStringLiteral("Web Link");

// Every dialog and every opened address ends in a recorder, so no test waits for a user or starts
// a browser. Both recorders are members and so exist before a screen is hosted.
class WebLinks : public ScreensFixture {
protected:
    void SetLink(int n, const std::string& url)
    {
        // Each link has a key of its own, named by its number, with the address in the value
        // "URL". Link 2 is read from the key that ends in "WebLinks\2".
        ASSERT_EQ(registry::RegPutString(HKEY_LOCAL_MACHINE, kLinks + "\\" + std::to_string(n), "URL", url),
                  ERROR_SUCCESS);
    }
    // Clicks link `n`'s button, answering each message dialog with Continue.
    void ClickLink(platform::ui::ControlSite& screen, int n)
    {
        // Link 1 is button 208. Any other number clicks 209, so callers pass only 1 or 2.
        platform::ui::ControlSite* button = Button(screen, n == 1 ? 208 : 209);
        ASSERT_NE(button, nullptr);
        // The answer must be waiting before the click, because a modal dialog would open, and
        // block, inside mouseClick.
        answers->Push(ModalAnswers::EndWith(kContinue));
        QTest::mouseClick(button->ControlWidget(), Qt::LeftButton, {}, {10, 10});
        QApplication::processEvents();
    }
    // The titles of the dialogs shown so far; the unused answer of a click
    // without a dialog is dropped.
    std::vector<QString> Shown()
    {
        return answers->Titles();
    }

    ScopedModalAnswers answers;
    platform::ui::UrlOpenerRecorder opener;
};

TEST_F(WebLinks, LinkTwoReadsItsOwnValueOncePerControl)
{
    SetLink(1, "https://one.example.com/");
    SetLink(2, "https://two.example.com/");
    platform::ui::ControlSite& screen = Host(kWeblinks);
    ClickLink(screen, 2);
    // The stored value changes between two clicks on the same control. The second click must still
    // open the first address, which shows that a successful read is kept.
    SetLink(2, "https://changed.example.com/"); // read once: the control keeps the first
    ClickLink(screen, 2);
    EXPECT_EQ(opener.Calls(), (std::vector<std::string>{"https://two.example.com/", "https://two.example.com/"}));
    EXPECT_TRUE(Shown().empty());

    platform::ui::ControlSite& another = Host(kWeblinks); // a new control reads again
    ClickLink(another, 2);
    ClickLink(another, 1);
    EXPECT_EQ(opener.Calls().back(), "https://one.example.com/");
    // Calls 0 and 1 came from the first control. Call 2 is the new control's link 2, with the
    // changed address, and call 3 is its link 1.
    EXPECT_EQ(opener.Calls()[2], "https://changed.example.com/");
}

TEST_F(WebLinks, AMissingKeyOrValueIsARegistryErrorAndIsReadAgainNextTime)
{
    platform::ui::ControlSite& screen = Host(kWeblinks);
    // Nothing has been written yet, so the key itself is missing. The next click finds the key but
    // no "URL" in it, and both must end in the same message.
    ClickLink(screen, 2); // no key
    ASSERT_EQ(registry::RegPutString(HKEY_LOCAL_MACHINE, kLinks + "\\2", "Other", "x"), ERROR_SUCCESS);
    ClickLink(screen, 2); // a key without the value
    EXPECT_EQ(Shown(), (std::vector<QString>{kRegistryError, kRegistryError}));
    EXPECT_TRUE(opener.Calls().empty());
    SetLink(2, "http://www.example.com/");
    // Unlike a successful read, a failed one is not kept: the same control finds the address as
    // soon as it has been written.
    ClickLink(screen, 2);
    EXPECT_EQ(opener.Calls(), std::vector<std::string>{"http://www.example.com/"});
    EXPECT_EQ(Shown(), (std::vector<QString>{kRegistryError, kRegistryError})); // no further dialog
}

struct AddressCase {
    const char* url;
    bool opens;
};

class WebLinkAddresses : public WebLinks, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(WebLinkAddresses, OnlyWebAddressesOpenAnythingElseWarnsAndRunsNothing)
{
    const AddressCase& c = GetParam();
    // Each address is tried as link 1 with a fixture of its own, so neither recorder holds
    // anything from another case.
    SetLink(1, c.url);
    platform::ui::ControlSite& screen = Host(kWeblinks);
    ClickLink(screen, 1);
    if (c.opens) {
        EXPECT_EQ(opener.Calls(), std::vector<std::string>{c.url});
        EXPECT_TRUE(Shown().empty());
    } else {
        EXPECT_TRUE(opener.Calls().empty());
        EXPECT_EQ(Shown(), std::vector<QString>{kWebLinkFailed});
    }
}

// The scheme is compared without regard to case, as the upper and mixed case rows show. Other
// schemes and a bare path must warn and never reach the opener.
const AddressCase kAddresses[] = {
    {"http://www.example.com/", true},         {"https://www.example.com/diabetes", true},
    {"HTTPS://WWW.EXAMPLE.COM/", true},        {"Http://www.example.com/", true},
    {"file:///bin/sh", false},                 {"/usr/bin/xterm", false},
    {"javascript:x", false},                   {"", false},
};

INSTANTIATE_TEST_SUITE_P(Addresses, WebLinkAddresses, ::testing::ValuesIn(kAddresses));

TEST_F(WebLinks, ABrowserThatCannotStartWarns)
{
    SetLink(1, "https://www.example.com/");
    // Makes the recorder report failure. The address still counts as a call, and the user sees the
    // same title as for a refused address.
    opener.answer = false;
    platform::ui::ControlSite& screen = Host(kWeblinks);
    ClickLink(screen, 1);
    EXPECT_EQ(opener.Calls(), std::vector<std::string>{"https://www.example.com/"});
    EXPECT_EQ(Shown(), std::vector<QString>{kWebLinkFailed});
}

TEST_F(WebLinks, TheTitleIsTheReportsNameAndSetLocaleKeepsTheLoadedLanguage)
{
    platform::ui::ControlSite& screen = Host(kWeblinks);
    BSTR title = nullptr;
    ASSERT_EQ(As<VELGRIDREPORTSLib::IOrvReport>(screen)->get_Title(&title), S_OK);
    EXPECT_EQ(platform::com::BstrToUtf8(title), "Web Links");
    SysFreeString(title);
    EXPECT_EQ(As<ILocale>(screen)->SetLocale(1031), S_OK); // the satellite loaded first stays
    // `title` was freed above and is only reused here as the place for a new string, which needs a
    // free of its own.
    ASSERT_EQ(As<VELGRIDREPORTSLib::IOrvReport>(screen)->get_Title(&title), S_OK);
    EXPECT_EQ(platform::com::BstrToUtf8(title), "Web Links");
    SysFreeString(title);
}

} // namespace

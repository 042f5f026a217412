// Version blocks of stamped test modules: both versions, the language and
// code page, and the error-log line of each failure.
#include "app/shell/registry/CVersionInfo.h"
#include "app/shell/tests/ShellFixture.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

namespace {

class CVersionInfoTest : public shell_testing::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        InstallMachineKey();
    }
};

} // namespace

TEST_F(CVersionInfoTest, ReadsBothVersionsAndTheFirstLanguage)
{
    // The first module carries different file and product versions, so mixing up the two would
    // show; the second has them equal. The last column is language and code page as eight hex
    // digits: 0409 followed by 04e4, which is code page 1252.
    const struct {
        const char* file;
        const char* fileVersion;
        const char* productVersion;
        const char* langCodePage;
    } cases[] = {
        {MODULE_3_0_0_12, "3.0.0.12", "3.1.0.0", "040904e4"},
        {MODULE_3_0_0_11, "3.0.0.11", "3.0.0.11", "040704e4"},
    };
    for (const auto& c : cases) {
        CVersionInfo info(c.file);
        char text[40];
        // The length counts characters without the closing zero, so one byte of the buffer is held
        // back for it.
        info.FileVersion(text, sizeof text - 1);
        EXPECT_STREQ(text, c.fileVersion);
        info.ProductVersion(text, sizeof text - 1);
        EXPECT_STREQ(text, c.productVersion);
        EXPECT_EQ(info.LangCodePage(), c.langCodePage);
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(CVersionInfoTest, AShortBufferGetsTheStartAndAZero)
{
    CVersionInfo info(MODULE_3_0_0_12);
    char text[8];
    // The fill makes a stray write visible. With length 3 the characters go to text[0] to text[2]
    // and the zero to text[3], so text[4] has to keep its mark.
    std::memset(text, '#', sizeof text);
    info.FileVersion(text, 3);
    EXPECT_STREQ(text, "3.0");
    EXPECT_EQ(text[4], '#'); // nothing written beyond the zero
}

TEST_F(CVersionInfoTest, FailuresAreLoggedAndRaised)
{
    const std::string missing = install.File("Bin/Missing.so");
    char text[40];
    const struct {
        const char* what;
        // Constructing from a file name loads it at once, so the load failures are raised by the
        // constructor itself. The default constructor loads nothing, which leads to the bad
        // argument rows.
        std::function<void()> call;
        // A code of 0 still means that an exception is expected; it just carries no system error.
        DWORD code;
        std::string line;
    } cases[] = {
        {"missing file", [&] { CVersionInfo info(missing); }, ERROR_FILE_NOT_FOUND,
         Line("GetFileVersionInfoSize - failed: ", missing)},
        {"unstamped file", [&] { CVersionInfo info(UNSTAMPED_MODULE); }, ERROR_RESOURCE_TYPE_NOT_FOUND,
         Line("GetFileVersionInfoSize - failed: ", UNSTAMPED_MODULE)},
        {"damaged stamp", [&] { CVersionInfo info(BAD_STAMP_MODULE); }, ERROR_INVALID_DATA,
         Line("GetFileVersionInfo - failed: ", BAD_STAMP_MODULE)},
        {"no language", [&] { CVersionInfo info(MODULE_WITHOUT_LANGUAGE); }, 0,
         Line("ExVersion", "CVersionInfo::BuildLangCodePage - Unable to get translation data")},
        {"nothing loaded", [&] { CVersionInfo().FileVersion(text, 39); }, 0,
         Line("ExVersion", "CVersionInfo::FileVersion - Bad argument")},
        {"product, nothing loaded", [&] { CVersionInfo().ProductVersion(text, 39); }, 0,
         Line("ExVersion", "CVersionInfo::FileVersion - Bad argument")},
        {"no buffer", [&] { CVersionInfo(MODULE_3_0_0_12).FileVersion(nullptr, 39); }, 0,
         Line("ExVersion", "CVersionInfo::FileVersion - Bad argument")},
        {"no length", [&] { CVersionInfo(MODULE_3_0_0_12).ProductVersion(text, 0); }, 0,
         Line("ExVersion", "CVersionInfo::FileVersion - Bad argument")},
        {"reload fails",
         [&] {
             CVersionInfo info(MODULE_3_0_0_12);
             // The first failure is swallowed here so that the row's exception is the one from
             // FileVersion, while the log keeps both lines.
             try {
                 info.Load(missing);
             } catch (const ExVersion&) {}
             info.FileVersion(text, 39); // the earlier block is gone
         },
         0,
         Line("GetFileVersionInfoSize - failed: ", missing) +
             Line("ExVersion", "CVersionInfo::FileVersion - Bad argument")},
    };
    for (const auto& c : cases) {
        // Each row starts without a log, so the comparison below sees only the lines of its own
        // call.
        std::remove(install.File("Bin/ErrorLog.txt").c_str());
        EXPECT_EQ(Raised<ExVersion>(c.call), static_cast<HRESULT>(c.code)) << c.what;
        EXPECT_EQ(Log(), c.line) << c.what;
    }
}

/*
 * Checks what the error log writer puts on disk, byte for byte: the fields of a line, the blanking
 * of control characters, the length limits, and the file that is chosen. The fixture points the
 * registry's PATH at a temporary installation and fixes the clock, so a test can call the writer
 * and compare the whole log with a literal text. The writer only appends, so tests that loop over
 * cases empty the file before each one. The last tests change or remove PATH and the environment,
 * and watch the current folder for a stray log.
 */
#include "common/errorlog/ErrorLog.h"

#include "platform/registry/RegKey.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using beacon::testing::ReadFile;
using platform::sys::MakeDate;
using platform::sys::ScopedClock;

namespace {

const char* const kTargetDir = "SOFTWARE\\Corvane\\Beacon\\CurrentVersion\\TargetDir";

class ErrorLogTest : public ::testing::Test {
protected:
    // The Bin folder has to exist first: the writer's fopen creates a missing file but not a
    // missing folder. With PATH set, GetErrorLogPath takes its S_OK branch; a test that wants the
    // fallback must undo this.
    void SetUp() override
    {
        ASSERT_EQ(platform::sys::CreateDirectories(install.File("Bin")), ERROR_SUCCESS);
        ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kTargetDir, "PATH", install.Path()),
                  ERROR_SUCCESS);
    }
    std::string Log() const { return ReadFile(install.File("Bin/ErrorLog.txt")); }

    beacon::testing::TempRegistry registry;
    beacon::testing::TempDir install;
    // Month, day, hour, minute and second are all below ten, so the expected "3/7/2002" and
    // "00:09:05" show that the date is written without leading zeros and the time with them.
    ScopedClock clock{MakeDate(2002, 3, 7, 0, 9, 5)}; // just past midnight
};

// Runs the test body with the current folder set to a fresh temporary folder.
class InTempFolder {
public:
    // getcwd with a null buffer allocates the string, which is why the destructor frees it. The
    // destructor body changes back to the old folder before the member dir_ is destroyed, so the
    // process is no longer inside the temporary folder by then.
    InTempFolder() : old_(getcwd(nullptr, 0)) { EXPECT_EQ(::chdir(dir_.Path().c_str()), 0); }
    ~InTempFolder()
    {
        EXPECT_EQ(::chdir(old_), 0);
        std::free(old_);
    }
    std::string Log() const { return ReadFile(dir_.File("ErrorLog.txt")); }

private:
    beacon::testing::TempDir dir_;
    char* old_;
};

class Table : public platform::locale::MessageTable {
public:
    // An unknown id must give nullopt, not an empty string: LogError goes on to the system table
    // only when no text at all is returned.
    std::optional<std::string> FindMessage(std::uint32_t id) const override
    {
        auto it = texts.find(id);
        return it == texts.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::map<std::uint32_t, std::string> texts;
};

} // namespace

TEST_F(ErrorLogTest, LinesHaveDateTimeCodeAndMessage)
{
    EXPECT_EQ(WriteErrorLog("E_DBA_LOCK_FILE_MISSING", "CoDatabaseAccess: User lock file - is missing."), S_OK);
    EXPECT_EQ(WriteErrorLog("E_FAIL", nullptr), S_OK);
    EXPECT_EQ(Log(), "3/7/2002\t00:09:05\tE_DBA_LOCK_FILE_MISSING\tCoDatabaseAccess: User lock file - is missing.\n"
                     "3/7/2002\t00:09:05\tE_FAIL\tNULL\n");
    char path[261];
    EXPECT_EQ(GetErrorLogPath(path, sizeof path), S_OK);
    EXPECT_EQ(std::string(path), install.File("Bin/ErrorLog.txt"));
}

TEST_F(ErrorLogTest, TimeTakenEarlierAndLengthRules)
{
    // SYSTEMTIME holds the day of the week between month and day, so the 0 is that field and the
    // date is 31 December 2010.
    SYSTEMTIME t{2010, 12, 0, 31, 23, 5, 9, 0};
    EXPECT_EQ(WriteErrorLogWithTime(nullptr, "field error", t), S_OK);
    // Date, tab and time take 19 characters. The 250 character title makes 269, not below 260, so
    // it is dropped, and since its length still counts for the message, "kept?" goes too (20 + 250
    // + 19 + 5 = 294). With "Title" the line so far is 26 characters and the sum 26 + 5 + 19 + 230
    // = 280, so the message is dropped although the finished line would have had only 256.
    std::string longTitle(250, 'T'), longMessage(230, 'M');
    EXPECT_EQ(WriteErrorLogWithTime(longTitle.c_str(), "kept?", t), S_OK);
    EXPECT_EQ(WriteErrorLogWithTime("Title", longMessage.c_str(), t), S_OK);
    EXPECT_EQ(WriteErrorLogWithTime("Title", nullptr, t), S_OK);
    EXPECT_EQ(Log(), "12/31/2010\t23:05:09\tNULL\tfield error\n"
                     "12/31/2010\t23:05:09\t\n"
                     "12/31/2010\t23:05:09\tTitle\t\n"
                     "12/31/2010\t23:05:09\tTitle\tNULL\n");
}

TEST_F(ErrorLogTest, LogErrorUsesTheModuleTableThenTheSystemTable)
{
    Table module;
    // The line feed at the end of the text is turned into a blank when the field is written.
    // Together with the blank LogError puts before the bracket, that gives the two blanks expected
    // below.
    module.texts[0xCFEA000Au] = "The database file is missing.\n";
    EXPECT_EQ(LogError(MakeHResult(0xCFEA000Au),
                       "Database initialization reported file missing in CAppOrvia::InitInstance", &module),
              S_OK);
    // Neither table has a text for this code here, so the message is just the blank and the
    // bracketed context; the expected line therefore has a blank right after the tab.
    EXPECT_EQ(LogError(MakeHResult(0xCFEA000Au), "no module", nullptr), S_OK);
    // The module table is given but does not hold E_FAIL, so the text comes from the system table.
    EXPECT_EQ(LogError(E_FAIL, "ExDownload in CDocPatient::OnDownloadMeterData", &module), S_OK);
    EXPECT_EQ(Log(),
              "3/7/2002\t00:09:05\t0xcfea000a\tThe database file is missing.  "
              "[Database initialization reported file missing in CAppOrvia::InitInstance]\n"
              "3/7/2002\t00:09:05\t0xcfea000a\t [no module]\n"
              "3/7/2002\t00:09:05\t0x80004005\tUnspecified error [ExDownload in CDocPatient::OnDownloadMeterData]\n");
}

TEST_F(ErrorLogTest, LogErrorMessageIsLimited)
{
    std::string context(2000, 'c');
    EXPECT_EQ(LogError(E_FAIL, context.c_str(), nullptr), S_OK);
    std::string log = Log();
    std::string prefix = "3/7/2002\t00:09:05\t0x80004005\t";
    ASSERT_EQ(log.rfind(prefix, 0), 0u);
    // "Unspecified error [" takes 19 characters, so 1,004 of the c's fit and the closing bracket
    // is cut off. The 1 added is the line feed, which is outside the limit.
    EXPECT_EQ(log.size(), prefix.size() + 1023 + 1);
}

// Line breaks and tabs inside a field become blanks: a text can neither end
// its line early nor forge a field or a second entry.
TEST_F(ErrorLogTest, ControlCharactersInFieldsBecomeBlanks)
{
    struct Case {
        const char* name;
        // A callable, so that one loop can drive all three writing functions; each cleans its
        // fields on its own path.
        std::function<HRESULT()> write;
        const char* line;
    };
    const SYSTEMTIME t{2010, 12, 0, 31, 23, 5, 9, 0};
    const Case cases[] = {
        {"message", [] { return WriteErrorLog("E_FAIL", "first\r\n3/7/2002\t00:09:05\tE_FORGED\tsecond"); },
         "3/7/2002\t00:09:05\tE_FAIL\tfirst  3/7/2002 00:09:05 E_FORGED second\n"},
        {"code", [] { return WriteErrorLog("E_\tFAIL\n", "text"); }, "3/7/2002\t00:09:05\tE_ FAIL \ttext\n"},
        {"title and message", [&] { return WriteErrorLogWithTime("Ti\ttle\r", "mes\nsage", t); },
         "12/31/2010\t23:05:09\tTi tle \tmes sage\n"},
        {"context", [] { return LogError(E_FAIL, "in\r\nCFoo::Bar()\t", nullptr); },
         "3/7/2002\t00:09:05\t0x80004005\tUnspecified error [in  CFoo::Bar() ]\n"},
    };
    for (const Case& c : cases) {
        // Without emptying the log, the lines of earlier cases would still be there and the
        // comparison with a single line would fail.
        ASSERT_EQ(platform::sys::WriteFileAtomically(install.File("Bin/ErrorLog.txt"), ""), ERROR_SUCCESS);
        EXPECT_EQ(c.write(), S_OK) << c.name;
        EXPECT_EQ(Log(), c.line) << c.name;
    }
}

// Every other character an editor or a terminal may take as the end of a
// line or as a command goes the same way: the other ASCII controls (VT, FF,
// ESC, DEL and the rest of C0), the C1 controls (NEL), the Unicode line and
// paragraph separators, and bytes that are no UTF-8 (a lone 0x85 is NEL to a
// Latin-1 reader). Each becomes a blank.
TEST_F(ErrorLogTest, EveryLineBreakingOrControlCharacterBecomesABlank)
{
    struct Case {
        const char* name;
        const char* message;
        const char* field;
    };
    // One blank stands for each decoded character, not for each byte: NEL is two bytes but gives
    // one blank, while the two bytes of the overlong newline are rejected separately and give two.
    // Only the ESC itself is replaced, so "[2K" stays as harmless text. The literals are split
    // before "b" because b is a hex digit and would otherwise be read as part of the \x escape.
    const Case cases[] = {
        {"vertical tab", "a\vb", "a b"},
        {"form feed", "a\fb", "a b"},
        {"escape", "a\x1B[2Kb", "a [2Kb"},
        {"delete",
         "a\x7F"
         "b",
         "a b"},
        {"other C0",
         "a\x01\x1F"
         "b",
         "a  b"},
        {"next line",
         "a\xC2\x85"
         "b",
         "a b"},
        {"C1 control",
         "a\xC2\x9B"
         "b",
         "a b"},
        {"line separator",
         "a\xE2\x80\xA8"
         "b",
         "a b"},
        {"paragraph separator",
         "a\xE2\x80\xA9"
         "b",
         "a b"},
        {"lone continuation byte",
         "a\x85"
         "b",
         "a b"},
        {"lead byte without its rest",
         "a\xE2\x80"
         "b",
         "a b"},
        {"overlong newline",
         "a\xC0\x8A"
         "b",
         "a  b"},
        {"letters beyond ASCII stay", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(platform::sys::WriteFileAtomically(install.File("Bin/ErrorLog.txt"), ""), ERROR_SUCCESS);
        EXPECT_EQ(WriteErrorLog("E_FAIL", c.message), S_OK) << c.name;
        EXPECT_EQ(Log(), std::string("3/7/2002\t00:09:05\tE_FAIL\t") + c.field + "\n") << c.name;
    }
}

// The cut keeps whole characters: up to the limit a message stays as it is.
TEST_F(ErrorLogTest, MessagesAtTheLimit)
{
    const std::string emoji = "\xF0\x9F\x98\x80";
    struct Case {
        std::string message, field;
    };
    // The emoji is four bytes but one character. After 1,022 m's it is the 1,023rd character and
    // stays whole; after 1,023 it is one too many and goes whole, leaving no partial bytes.
    const Case cases[] = {
        {std::string(1023, 'm'), std::string(1023, 'm')},
        {std::string(1024, 'm'), std::string(1023, 'm')},
        {std::string(1022, 'm') + emoji, std::string(1022, 'm') + emoji},
        {std::string(1023, 'm') + emoji, std::string(1023, 'm')},
        {std::string(1022, 'm') + emoji + "m", std::string(1022, 'm') + emoji},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(platform::sys::WriteFileAtomically(install.File("Bin/ErrorLog.txt"), ""), ERROR_SUCCESS);
        EXPECT_EQ(WriteErrorLog("E_FAIL", c.message.c_str()), S_OK) << c.message.size();
        EXPECT_EQ(Log(), "3/7/2002\t00:09:05\tE_FAIL\t" + c.field + "\n") << c.message.size();
    }
}

// A huge code or message is cut at the field limit (on a character
// boundary) and stays on its one line.
TEST_F(ErrorLogTest, AHugeFieldIsCutToTheLimit)
{
    std::string huge = "\xC3\xA4" + std::string(10 << 20, 'm');
    // The writer looks at no more than 4 * 1,023 = 4,092 bytes of a field, so this line feed lies
    // beyond what it reads and must leave no trace in the line.
    huge[5000] = '\n';
    const std::string cut = "\xC3\xA4" + std::string(1022, 'm');
    struct Case {
        const char* name;
        std::string code, message, line;
    };
    // Code and message are cut separately: a code of full length takes no room from the message
    // "text" after it.
    const Case cases[] = {
        {"message", "E_FAIL", huge, "E_FAIL\t" + cut},
        {"code", huge, "text", cut + "\ttext"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(platform::sys::WriteFileAtomically(install.File("Bin/ErrorLog.txt"), ""), ERROR_SUCCESS);
        EXPECT_EQ(WriteErrorLog(c.code.c_str(), c.message.c_str()), S_OK) << c.name;
        EXPECT_EQ(Log(), "3/7/2002\t00:09:05\t" + c.line + "\n") << c.name;
    }
}

namespace {

// "ä" and "ö" take two bytes each: the limits count characters.
std::string Repeat(const char* text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

} // namespace

TEST_F(ErrorLogTest, LimitsCountCharactersNotBytes)
{
    EXPECT_EQ(LogError(E_FAIL, Repeat("\xC3\xA4", 2000).c_str(), nullptr), S_OK);
    SYSTEMTIME t{2010, 12, 0, 31, 23, 5, 9, 0};
    // Both texts pass only if characters are counted. The title gives 130 + 19 = 149, but 279 in
    // bytes, which would drop it. The second message gives 22 + 1 + 19 + 120 = 162, but 282 in
    // bytes. The message after the long title is dropped even so: 151 + 130 + 19 + 24 = 324.
    const std::string title = Repeat("\xC3\xA4", 130), message = Repeat("\xC3\xB6", 120);
    EXPECT_EQ(WriteErrorLogWithTime(title.c_str(), "too long with this title", t), S_OK);
    EXPECT_EQ(WriteErrorLogWithTime("T", message.c_str(), t), S_OK);
    const std::string kept = "Unspecified error [" + Repeat("\xC3\xA4", 1023 - 19);
    EXPECT_EQ(Log(), "3/7/2002\t00:09:05\t0x80004005\t" + kept + "\n" + "12/31/2010\t23:05:09\t" + title + "\t\n" +
                         "12/31/2010\t23:05:09\tT\t" + message + "\n");
}

TEST_F(ErrorLogTest, TwoProcessesAppendWholeLines)
{
    // Messages longer than a line may carry: each line, cut at the message
    // limit, must still reach the file whole.
    const std::string a(20000, 'a'), b(20000, 'b');
    constexpr int kLines = 100;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child checks no results, since a failed expectation there would not reach the parent's
    // test report. It leaves by _exit, so neither the fixture's teardown nor any destructor runs a
    // second time in the copied process.
    if (child == 0) {
        for (int i = 0; i < kLines; ++i) WriteErrorLog("A", a.c_str());
        ::_exit(0);
    }
    for (int i = 0; i < kLines; ++i) EXPECT_EQ(WriteErrorLog("B", b.c_str()), S_OK);
    int status = 0;
    // The log is read only after the child has ended, so that all of its lines are in the file.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    std::map<std::string, int> counts;
    const std::string log = Log();
    // Counts equal lines, whatever order the two processes wrote in. A line broken into by the
    // other process would appear as an additional key or a wrong count, and a last line without
    // its line feed fails at once.
    for (std::size_t pos = 0; pos < log.size();) {
        const std::size_t end = log.find('\n', pos);
        ASSERT_NE(end, std::string::npos);
        ++counts[log.substr(pos, end - pos)];
        pos = end + 1;
    }
    const std::map<std::string, int> expected{{"3/7/2002\t00:09:05\tA\t" + a.substr(0, 1023), kLines},
                                              {"3/7/2002\t00:09:05\tB\t" + b.substr(0, 1023), kLines}};
    EXPECT_TRUE(counts == expected) << counts.size() << " different lines";
}

// Without the registry's installation folder the log goes to the default
// installation's Bin folder, never into the folder the program started from.
TEST_F(ErrorLogTest, MissingTargetDirWritesToTheDefaultInstallationNeverTheCurrentFolder)
{
    HKEY key = nullptr;
    // RegDeleteKey takes the name of a subkey, so the parent of TargetDir is opened here. Deleting
    // the key removes the PATH value that SetUp stored.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Beacon\\CurrentVersion", 0, KEY_ALL_ACCESS, &key),
              0);
    ASSERT_EQ(RegDeleteKey(key, "TargetDir"), ERROR_SUCCESS);
    RegCloseKey(key);
    beacon::testing::TempDir fallback;
    ASSERT_EQ(platform::sys::CreateDirectories(fallback.File("Bin")), 0u);
    beacon::testing::ScopedEnv root("BEACON_ROOT", fallback.Path().c_str());
    InTempFolder cwd;
    char path[261];
    // E_FAIL here still comes with a usable name in the buffer. The writer ignores this result and
    // opens whatever name it got, so the write below succeeds.
    EXPECT_EQ(GetErrorLogPath(path, sizeof path), E_FAIL);
    EXPECT_EQ(std::string(path), fallback.File("Bin/ErrorLog.txt"));
    EXPECT_EQ(WriteErrorLog("E_FAIL", "no key"), S_OK);
    EXPECT_EQ(ReadFile(fallback.File("Bin/ErrorLog.txt")), "3/7/2002\t00:09:05\tE_FAIL\tno key\n");
    EXPECT_EQ(cwd.Log(), "");

    // Without HOME the default installation is the one in the user's home.
    beacon::testing::ScopedEnv noRoot("BEACON_ROOT", nullptr), noHome("HOME", nullptr);
    EXPECT_EQ(GetErrorLogPath(path, sizeof path), E_FAIL);
    // The home folder differs from user to user, so only the leading slash, which rules out a path
    // relative to the current folder, and the fixed ending are checked.
    EXPECT_EQ(path[0], '/') << path;
    EXPECT_TRUE(std::string(path).ends_with("/.local/share/beacon/Bin/ErrorLog.txt")) << path;
}

TEST_F(ErrorLogTest, NamesThatDoNotFitFallBackToTheDefaultInstallation)
{
    beacon::testing::ScopedEnv root("BEACON_ROOT", "/fallback");
    // "/Bin/ErrorLog.txt" adds 17 characters, so the name has 258 even before the installation's
    // own path is counted, and it must stay below 261 to leave room for the terminating null.
    std::string deep = install.Path() + "/" + std::string(240, 'd'); // value fits 255, name not 261
    ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kTargetDir, "PATH", deep), ERROR_SUCCESS);
    char path[261];
    EXPECT_EQ(GetErrorLogPath(path, sizeof path), E_FAIL);
    EXPECT_STREQ(path, "/fallback/Bin/ErrorLog.txt");
    // 300 characters exceed the 256 byte buffer the value is read into, so it counts as unreadable
    // and is not cut to a wrong folder.
    ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kTargetDir, "PATH", std::string(300, 'x')),
              ERROR_SUCCESS);
    EXPECT_EQ(GetErrorLogPath(path, sizeof path), E_FAIL);
    ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kTargetDir, "PATH", "/short"), ERROR_SUCCESS);
    // The array is larger, but the function is told 10. Neither "/short/Bin/ErrorLog.txt" (23
    // characters) nor the fallback name (26) fits, so the buffer becomes an empty string.
    EXPECT_EQ(GetErrorLogPath(path, 10), E_FAIL); // a small buffer gets no name rather than part of one
    EXPECT_STREQ(path, "");
}

TEST_F(ErrorLogTest, UnopenableFileIsReportedAndNothingIsWrittenElsewhere)
{
    // This PATH is readable and its name fits, so the fallback does not apply; the open fails
    // because the folder does not exist. The writer neither creates the folder nor tries another
    // place, and LogError passes the same code on.
    ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kTargetDir, "PATH", install.File("missing")),
              ERROR_SUCCESS);
    InTempFolder cwd;
    EXPECT_EQ(WriteErrorLog("E_FAIL", "lost"), E_LOG_OPEN_FAILED);
    EXPECT_EQ(LogError(E_FAIL, "lost", nullptr), E_LOG_OPEN_FAILED);
    EXPECT_EQ(cwd.Log(), "");
    EXPECT_FALSE(platform::sys::FileExists(install.File("missing/Bin/ErrorLog.txt")));
}

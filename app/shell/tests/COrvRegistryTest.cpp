// The registry object on temporary hives: what each read and write gives,
// and the exact error-log lines of every failure.
#include "app/shell/registry/CRegistryKeyGuard.h"
#include "app/shell/tests/ShellFixture.h"
#include "testing/PermissionsBind.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <vector>

using platform::registry::RegKey;
using shell_testing::kAppKey;

namespace {

// The log checks below compare whole lines, so a change of wording in one of these messages has to
// be made here too.
const std::string kNoOpenText = "The application key or one of its sub-keys cannot be opened.";
const std::string kNoCreateText = "The per-user application key cannot be created.";
const std::string kNoReadText = "A registry value cannot be read.";
const std::string kNoWriteText = "A registry value cannot be written.";

// Every test here starts after a successful Initialize: GetKey(0) is then the machine key, held
// for reading only, and GetKey(1) the user key, which can be written.
class COrvRegistryTest : public shell_testing::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The machine key has to exist before Initialize, which raises E_GEN_KEY_FAILED_OPEN
        // without it. The user key needs no such step, as Initialize creates it.
        InstallMachineKey();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // keys that are not open.
        ASSERT_NO_THROW(context.registry.Initialize());
    }
    // The user application key, opened beside the registry object's own handle.
    RegKey UserKey()
    {
        RegKey key;
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // key, so a failed open is reported here and the test goes on.
        EXPECT_EQ(key.Open(HKEY_CURRENT_USER, kAppKey, KEY_ALL_ACCESS), ERROR_SUCCESS);
        return key;
    }
    // Fixes the exception type to ExRegistry. The result is empty when the call raises nothing, so
    // comparing it with an expected code also fails when no exception came.
    template <class Call>
    static std::optional<HRESULT> Raised(Call call)
    {
        return ShellFixture::Raised<ExRegistry>(call);
    }
    // Reads `name` of the user key into an output that starts as `start`: a
    // failure must be E_GEN_VALUE_QUERY_FAILED, a success give `found`; the
    // output must end as `value`.
    template <class T>
    void ExpectRead(const char* name, T start, BOOL found, const T& value, bool fails)
    {
        // The starting content matters: it shows whether a read that found nothing left the output
        // alone or cleared it.
        T output = start;
        BOOL result = FALSE;
        // When QueryValue raises, the assignment to result never happens, which is why result is
        // compared only in the branch without a code.
        auto code = Raised([&] { result = context.registry.QueryValue(context.registry.GetKey(1), name, output); });
        EXPECT_EQ(code.has_value(), fails) << name;
        if (code) {
            EXPECT_EQ(*code, E_GEN_VALUE_QUERY_FAILED) << name;
        } else {
            EXPECT_EQ(result, found) << name;
        }
        // Checked after failures as well, because callers may depend on what the output holds
        // then.
        EXPECT_EQ(output, value) << name;
    }
};

} // namespace

TEST_F(COrvRegistryTest, DwordReads)
{
    RegKey user = UserKey();
    ASSERT_EQ(user.SetDword("Number", 0x409), ERROR_SUCCESS);
    // The bytes are taken in little-endian order, so 34 12 reads as 0x1234. The two bytes the
    // value lacks must come out as zero, which the start value 0xFFFFFFFF makes visible.
    ASSERT_EQ(user.SetBinary("Short", {0x34, 0x12}), ERROR_SUCCESS);
    // The stored text is the character 0x31 and its closing zero, short enough for a DWORD, so the
    // read gives 0x31 and not the number 1.
    ASSERT_EQ(user.SetString("Text", "1"), ERROR_SUCCESS);
    // Eight bytes do not fit into a DWORD: the read raises and leaves the output at its start
    // value.
    ASSERT_EQ(user.SetBinary("Long", {1, 2, 3, 4, 5, 6, 7, 8}), ERROR_SUCCESS);
    const struct {
        const char* name;
        BOOL found;
        DWORD value; // what the output holds afterwards; it starts as 0xFFFFFFFF
        bool fails;
    } cases
        [] =
            {
                {"Number", TRUE, 0x409, false},
                {"Short", TRUE, 0x1234, false}, // another type of at most 4 bytes is read as it is
                {"Text", TRUE, 0x31, false},
                {"Missing", FALSE, 0xFFFFFFFFu, false},
                {"Long", FALSE, 0xFFFFFFFFu, true},
            };
    for (const auto& c : cases) ExpectRead<DWORD>(c.name, 0xFFFFFFFFu, c.found, c.value, c.fails);
    // Only "Long" raises, so one line is expected. The missing value is reported by FALSE alone
    // and logs nothing.
    EXPECT_EQ(Log(), Line("0xcf1f0007", kNoReadText + " [ExRegistry in COrvRegistry::QueryValue]"));
}

TEST_F(COrvRegistryTest, StringReads)
{
    RegKey user = UserKey();
    // The longest text that can be read has 2047 characters. "TooLong", with one more, marks the
    // other side of that limit.
    const std::string longest(2047, 'x');
    ASSERT_EQ(user.SetString("Text", "Grüße"), ERROR_SUCCESS);
    ASSERT_EQ(user.SetString("Longest", longest), ERROR_SUCCESS);
    ASSERT_EQ(user.SetString("TooLong", std::string(2048, 'y')), ERROR_SUCCESS);
    // The value must come back as stored, with %HOME% not replaced by the variable's content.
    ASSERT_EQ(user.SetString("Expandable", "%HOME%/x", REG_EXPAND_SZ), ERROR_SUCCESS);
    // Unlike the DWORD read, the string read insists on a text type, so this number raises
    // although its bytes would fit.
    ASSERT_EQ(user.SetDword("Number", 0x41), ERROR_SUCCESS);
    // An empty value and a missing one both leave the output empty; only the returned TRUE or
    // FALSE tells them apart.
    ASSERT_EQ(user.SetString("Empty", ""), ERROR_SUCCESS);
    const struct {
        const char* name;
        BOOL found;
        // In each case that finds nothing or fails, "old" is cleared, whereas a DWORD output keeps
        // its earlier value.
        std::string value; // the output starts as "old"
        bool fails;
    } cases[] = {
        {"Text", TRUE, "Grüße", false}, {"Longest", TRUE, longest, false}, {"Expandable", TRUE, "%HOME%/x", false},
        {"Empty", TRUE, "", false},     {"Missing", FALSE, "", false},     {"TooLong", FALSE, "", true},
        {"Number", FALSE, "", true}, // a number is no text
    };
    std::string expectedLog;
    for (const auto& c : cases) {
        ExpectRead<std::string>(c.name, "old", c.found, c.value, c.fails);
        // Each failing read adds its own line, in the order of the cases: one for "TooLong", then
        // one for "Number".
        if (c.fails) expectedLog += Line("0xcf1f0007", kNoReadText + " [ExRegistry in COrvRegistry::QueryValue]");
    }
    EXPECT_EQ(Log(), expectedLog);
}

TEST_F(COrvRegistryTest, WritesReadBackAndAReadOnlyKeyRefusesThem)
{
    HKEY user = context.registry.GetKey(1);
    // DWORD{1} gives the argument the exact type of the number overload, which a plain 1 of type
    // int would not.
    context.registry.SetValue(user, "LegendOn", DWORD{1});
    context.registry.SetValue(user, "LastPMSelection", std::string("Glimra Solenne"));
    DWORD number = 0;
    std::string text;
    EXPECT_TRUE(context.registry.QueryValue(user, "LegendOn", number));
    EXPECT_EQ(number, 1u);
    EXPECT_TRUE(context.registry.QueryValue(user, "LastPMSelection", text));
    EXPECT_EQ(text, "Glimra Solenne");
    DWORD type = 0;
    // Read through a second handle, so this checks what is stored under the key: a std::string is
    // written as REG_SZ, not as the expandable kind.
    EXPECT_EQ(UserKey().QueryType("LastPMSelection", type), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);

    // The machine key is open for reading only.
    const std::string before = beacon::testing::ReadFile(registry.MachineHive());
    HKEY machine = context.registry.GetKey(0);
    EXPECT_EQ(Raised([&] { context.registry.SetValue(machine, "LegendOn", DWORD{1}); }), E_GEN_VALUE_SET_FAILED);
    EXPECT_EQ(Raised([&] { context.registry.SetValue(machine, "Name", std::string("x")); }), E_GEN_VALUE_SET_FAILED);
    EXPECT_EQ(beacon::testing::ReadFile(registry.MachineHive()), before);
    // Both overloads of SetValue log the same text, hence the same line twice. The successful
    // writes above add nothing.
    const std::string line = Line("0xcf1f0008", kNoWriteText + " [ExRegistry in COrvRegistry::SetValue]");
    EXPECT_EQ(Log(), line + line);
}

// The program's keys stay open for its life: a value is written to the hive
// file when it is set, and one the file cannot take is refused then.
TEST_F(COrvRegistryTest, AValueTheUserHiveCannotTakeIsRefusedWhenItIsSet)
{
    HKEY user = context.registry.GetKey(1);
    context.registry.SetValue(user, "LegendOn", DWORD{1});
    // The file is read while the registry object still holds the key open, which shows that the
    // write does not wait for the key to be closed.
    EXPECT_NE(beacon::testing::ReadFile(registry.UserHive()).find("\"LegendOn\"=dword:00000001"), std::string::npos);
    // Taken after the first write, so the file must still hold LegendOn as 1 at the end.
    const std::string before = beacon::testing::ReadFile(registry.UserHive());
    ::chmod(registry.Dir().c_str(), 0555);
    {
        // Mode 0555 takes away write permission on the folder, so no file can be created or
        // renamed in it. A superuser is not held back by that, so the refusals below count only
        // while this object makes permissions apply to the thread.
        beacon::testing::PermissionsBindThisThread anyUser;
        ASSERT_TRUE(anyUser.Ok());
        EXPECT_EQ(Raised([&] { context.registry.SetValue(user, "LegendOn", DWORD{0}); }), E_GEN_VALUE_SET_FAILED);
        EXPECT_EQ(Raised([&] { context.registry.SetValue(user, "Name", std::string("x")); }), E_GEN_VALUE_SET_FAILED);
    }
    ::chmod(registry.Dir().c_str(), 0755);
    // Neither the 0 for LegendOn nor the new value "Name" has reached the file.
    EXPECT_EQ(beacon::testing::ReadFile(registry.UserHive()), before);
    const std::string line = Line("0xcf1f0008", kNoWriteText + " [ExRegistry in COrvRegistry::SetValue]");
    EXPECT_EQ(Log(), line + line);
}

TEST_F(COrvRegistryTest, SubKeysOpenForReadingOrWritingAndAMissingOneIsLoggedTwice)
{
    // Created as "Sub" and opened below as "sub" and "SUB": key names are matched without regard
    // to case.
    ASSERT_EQ(platform::registry::RegPutString(HKEY_CURRENT_USER, kAppKey + "\\Sub", "x", "1"), ERROR_SUCCESS);
    {
        // The last argument chooses the access: false opens for writing, true for reading. The
        // guard takes over the returned handle and closes it.
        CRegistryKeyGuard key(context.registry.OpenSubKey(context.registry.GetKey(1), "sub", false));
        context.registry.SetValue(key, "y", DWORD{2}); // opened for writing
        // A second handle to the same sub-key is opened while the first is still in use.
        CRegistryKeyGuard reading(context.registry.OpenSubKey(context.registry.GetKey(1), "SUB", true));
        std::string text;
        EXPECT_TRUE(context.registry.QueryValue(reading, "x", text));
        EXPECT_EQ(text, "1");
        reading.Close();
        // A second Close must do no harm, because the first has already reset the handle to null.
        reading.Close();
        EXPECT_EQ(reading.Get(), nullptr);
    }
    EXPECT_EQ(Raised([&] { context.registry.OpenSubKey(context.registry.GetKey(0), "Versions", true); }),
              E_GEN_KEY_FAILED_OPEN);
    // One failure gives two lines: the first names the sub-key that was asked for, the second
    // comes with the ExRegistry and names the method.
    EXPECT_EQ(Log(), Line("E_GEN_KEY_FAILED_OPEN", "Versions") +
                         Line("0xcf1f0005", kNoOpenText + " [ExRegistry in COrvRegistry::OpenSubKey]"));
}

// A subkey that may be missing is no failure; the program makes its own
// subkeys under the machine key although it holds that key for reading only.
TEST_F(COrvRegistryTest, AMissingSubKeyIsNoFailureAndOneIsMadeBelowTheReadOnlyMachineKey)
{
    HKEY machine = context.registry.GetKey(0);
    EXPECT_EQ(context.registry.OpenSubKeyIfPresent(machine, "PrepareMeter", true), nullptr);
    // Asking for write access does not create the sub-key either; only CreateSubKey does that.
    EXPECT_EQ(context.registry.OpenSubKeyIfPresent(machine, "PrepareMeter", false), nullptr);
    {
        CRegistryKeyGuard made(context.registry.CreateSubKey(machine, "PrepareMeter"));
        ASSERT_NE(made.Get(), nullptr);
        // The new sub-key can be written although the machine handle it was made from cannot.
        context.registry.SetValue(made, "LastPMSelection", std::string("4"));
    }
    {
        // Made again: the key there is opened, its value kept.
        CRegistryKeyGuard again(context.registry.CreateSubKey(machine, "prepareMETER"));
        ASSERT_NE(again.Get(), nullptr);
        // The key is found under its first spelling, so the call with "prepareMETER" opened the
        // existing key and made no second one.
        CRegistryKeyGuard present(context.registry.OpenSubKeyIfPresent(machine, "PrepareMeter", true));
        ASSERT_NE(present.Get(), nullptr);
        std::string text;
        EXPECT_TRUE(context.registry.QueryValue(present, "LastPMSelection", text));
        EXPECT_EQ(text, "4");
    }
    std::string stored;
    // Reading by the full path from HKEY_LOCAL_MACHINE shows that the sub-key lies below the
    // application key in the machine hive.
    EXPECT_EQ(platform::registry::RegGetString(HKEY_LOCAL_MACHINE, kAppKey + "\\PrepareMeter", "LastPMSelection", stored),
              ERROR_SUCCESS);
    EXPECT_EQ(stored, "4");
    EXPECT_EQ(Log(), "");
}

TEST_F(COrvRegistryTest, ASubKeyThatCannotBeOpenedOrMadeIsLoggedTwice)
{
    // No handle at all: the key cannot be opened.
    EXPECT_EQ(Raised([&] { context.registry.OpenSubKeyIfPresent(nullptr, "PrepareMeter", true); }),
              E_GEN_KEY_FAILED_OPEN);
    // A machine hive no writer can lock: it reads, but nothing is made in it.
    const std::string before = beacon::testing::ReadFile(registry.MachineHive());
    const std::string lock = registry.MachineHive() + ".lock";
    // A lock file may already be there, and a directory cannot be created over it. With a
    // directory under that name, the lock file cannot be opened for writing.
    std::filesystem::remove(lock);
    std::filesystem::create_directory(lock);
    EXPECT_EQ(Raised([&] { context.registry.CreateSubKey(context.registry.GetKey(0), "PrepareMeter"); }),
              E_GEN_KEY_FAILED_CREATE);
    // The directory is empty, so a plain remove is enough to free the name again.
    std::filesystem::remove(lock);
    EXPECT_EQ(beacon::testing::ReadFile(registry.MachineHive()), before);
    // The first failure is logged under OpenSubKey although OpenSubKeyIfPresent was called. A null
    // handle thus counts as a real failure, not as a missing sub-key.
    EXPECT_EQ(Log(), Line("E_GEN_KEY_FAILED_OPEN", "PrepareMeter") +
                         Line("0xcf1f0005", kNoOpenText + " [ExRegistry in COrvRegistry::OpenSubKey]") +
                         Line("E_GEN_KEY_FAILED_CREATE", "PrepareMeter") +
                         Line("0xcf1f0004", kNoCreateText + " [ExRegistry in COrvRegistry::CreateSubKey]"));
}

TEST_F(COrvRegistryTest, ValueNamesComeInEnumerationOrder)
{
    RegKey user = UserKey();
    // 523 characters is the longest value name the enumeration takes; the name of 524 further down
    // makes it raise.
    const std::string longestName(523, 'n');
    // The names are written out of alphabetical order, so the result shows that they come back in
    // the order of writing, unsorted.
    for (const std::string& name : {std::string("b"), std::string("A"), longestName, std::string("c")})
        ASSERT_EQ(user.SetDword(name, 1), ERROR_SUCCESS);
    // The entry already in the vector must survive: EnumKeyValues appends and does not clear.
    std::vector<std::string> names{"kept"};
    context.registry.EnumKeyValues(context.registry.GetKey(1), names);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "b", "A", longestName, "c"}));
    EXPECT_EQ(Log(), "");

    // A single name that is too long makes the whole enumeration fail; it is not passed over.
    ASSERT_EQ(user.SetDword(std::string(524, 'm'), 1), ERROR_SUCCESS);
    names.clear();
    EXPECT_EQ(Raised([&] { context.registry.EnumKeyValues(context.registry.GetKey(1), names); }),
              E_GEN_VALUE_QUERY_FAILED);
    EXPECT_EQ(Log(), Line("0xcf1f0007", kNoReadText + " [ExRegistry in COrvRegistry::EnumKeyValues]"));
}

TEST_F(COrvRegistryTest, AFreshUserGetsTheUserKeyAndFindsNothingInIt)
{
    // Initialize of the fixture created it.
    EXPECT_TRUE(platform::registry::RegKeyExists(HKEY_CURRENT_USER, "SOFTWARE\\CORVANE\\BEACON\\CURRENTVERSION"));
    DWORD on = 7;
    std::string placement = "old";
    // A missing number leaves the 7 in place, while the missing text below clears "old".
    EXPECT_FALSE(context.registry.QueryValue(context.registry.GetKey(1), COrvRegistry::s_names[REG_LEGEND_ON], on));
    EXPECT_FALSE(
        context.registry.QueryValue(context.registry.GetKey(1), COrvRegistry::s_names[REG_WINDOW_POS], placement));
    EXPECT_EQ(on, 7u);
    EXPECT_EQ(placement, "");
    // Only the indexes 0 and 1 stand for keys; the next one gives null without an exception or a
    // log line.
    EXPECT_EQ(context.registry.GetKey(2), nullptr);
    EXPECT_EQ(Log(), "");
}

namespace {
// Has no SetUp that calls Initialize, so each test can first prepare the state in which Initialize
// has to fail.
class COrvRegistryStartTest : public shell_testing::ShellFixture {};
} // namespace

TEST_F(COrvRegistryStartTest, AMachineWithoutTheApplicationKeyIsLoggedTwice)
{
    try {
        context.registry.Initialize();
        FAIL() << "no ExRegistry";
    } catch (const ExRegistry& e) {
        EXPECT_EQ(e.GetCode(), E_GEN_KEY_FAILED_OPEN);
    }
    EXPECT_EQ(context.registry.GetKey(0), nullptr);
    // Initialize stops at the machine key, so the user key was not opened either.
    EXPECT_EQ(context.registry.GetKey(1), nullptr);
    // Without the machine key the log has no installation folder either.
    EXPECT_EQ(FolderLog(), Line("E_GEN_KEY_FAILED_OPEN", kAppKey) +
                               Line("0xcf1f0005", kNoOpenText + " [ExRegistry in COrvRegistry::Initialize]"));
}

TEST_F(COrvRegistryStartTest, AUserKeyThatCannotBeCreatedIsLoggedTwice)
{
    // With the machine key in place Initialize gets past its first step, and the failure comes
    // from the user key alone.
    InstallMachineKey();
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before Initialize reads it.
    std::ofstream(registry.UserHive()) << "not a hive\n";
    try {
        context.registry.Initialize();
        FAIL() << "no ExRegistry";
    } catch (const ExRegistry& e) {
        EXPECT_EQ(e.GetCode(), E_GEN_KEY_FAILED_CREATE);
    }
    EXPECT_NE(context.registry.GetKey(0), nullptr); // the caller's to close: the destructor does
    EXPECT_EQ(Log(), Line("E_GEN_KEY_FAILED_CREATE", kAppKey) +
                         Line("0xcf1f0004", kNoCreateText + " [ExRegistry in COrvRegistry::Initialize]"));
}

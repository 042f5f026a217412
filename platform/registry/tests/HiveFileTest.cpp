// The hive file as other processes and people see it.
#include "platform/registry/Hive.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/FileFaults.h"

#include "testing/HiveCuts.h"
#include "platform/registry/Registry.h"
#include "testing/FileCallFaults.h"
#include "testing/PermissionsBind.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::registry;
using beacon::testing::ReadFile;

namespace {

class HiveFileTest : public ::testing::Test {
protected:
    void Write(const std::string& path, const std::string& content)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    beacon::testing::TempRegistry registry;
};
} // namespace

TEST_F(HiveFileTest, FileIsReadableText)
{
    ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Beacon\\CurrentVersion\\Database", "Path",
                           "/home/u/Data/Beacon.db"),
              ERROR_SUCCESS);
    ASSERT_EQ(RegPutDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Beacon\\CurrentVersion\\Language", "Locale", 1033),
              ERROR_SUCCESS);
    std::string text = ReadFile(registry.MachineHive());
    EXPECT_EQ(text.rfind("Beacon Registry 1\n", 0), 0u);
    EXPECT_NE(
        text.find("[SOFTWARE\\Corvane\\Beacon\\CurrentVersion\\Database]\n\"Path\"=sz:\"/home/u/Data/Beacon.db\"\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("\"Locale\"=dword:00000409\n"), std::string::npos) << text;
}

TEST_F(HiveFileTest, HandWrittenFileIsRead)
{
    Write(registry.MachineHive(),
          "Beacon Registry 1\n"
          "; written by hand\n"
          "[Software\\Classes\\CLSID\\{4150B493-6A2C-11D5-9FAF-00E029102EFB}\\InprocServer32]\r\n"
          "@=sz:\"/opt/it's \\\"here\\\"\\\\VelDBAccess.so\"\n"
          "\"ThreadingModel\"=sz:\"Apartment\"\n"
          "\"Flags\"=hex(11):01,02\n"
          "\"Tab\"=sz:\"a\\tb\\x01\"\n"
          "[Empty]\n");
    std::string value;
    EXPECT_EQ(
        RegGetString(HKEY_CLASSES_ROOT, "CLSID\\{4150B493-6A2C-11D5-9FAF-00E029102EFB}\\InprocServer32", "", value),
        ERROR_SUCCESS);
    EXPECT_EQ(value, "/opt/it's \"here\"\\VelDBAccess.so");
    EXPECT_EQ(
        RegGetString(HKEY_CLASSES_ROOT, "CLSID\\{4150B493-6A2C-11D5-9FAF-00E029102EFB}\\InprocServer32", "Tab", value),
        ERROR_SUCCESS);
    EXPECT_EQ(value, "a\tb\x01");
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, "empty"));
    RegKey key;
    ASSERT_EQ(key.Open(HKEY_CLASSES_ROOT, "CLSID\\{4150B493-6A2C-11D5-9FAF-00E029102EFB}\\InprocServer32"),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(key.QueryType("Flags", type, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_QWORD);
    EXPECT_EQ(size, 2u);
}

TEST_F(HiveFileTest, EscapedTextsSurviveRewriting)
{
    const std::string tricky = "quote\" backslash\\ newline\n tab\t bell\x07 umlaut \xC3\xBC";
    ASSERT_EQ(RegPutString(HKEY_CURRENT_USER, "K]ey [x]", "Na\"me", tricky), ERROR_SUCCESS);
    // Another process would parse the file afresh: make this one do so too.
    std::string text = ReadFile(registry.UserHive());
    Write(registry.UserHive(), text + "\n");
    std::string value;
    EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, "K]ey [x]", "na\"ME", value), ERROR_SUCCESS);
    EXPECT_EQ(value, tricky);
}

namespace {
struct Damage {
    const char* what;
    const char* content;
};
const Damage kDamaged[] = {
    {"empty file", ""},
    {"no header", "[Software]\n"},
    {"wrong header", "Beacon Registry 2\n[Software]\n"},
    {"value before key", "Beacon Registry 1\n\"x\"=sz:\"y\"\n"},
    {"unterminated string", "Beacon Registry 1\n[A]\n\"x\"=sz:\"y\n"},
    {"bad dword", "Beacon Registry 1\n[A]\n\"x\"=dword:12\n"},
    {"bad hex", "Beacon Registry 1\n[A]\n\"x\"=hex:1,zz\n"},
    {"unknown type", "Beacon Registry 1\n[A]\n\"x\"=text:\"y\"\n"},
    {"duplicate value", "Beacon Registry 1\n[A]\n\"x\"=sz:\"1\"\n\"X\"=sz:\"2\"\n"},
    {"duplicate key", "Beacon Registry 1\n[A]\n[a]\n"},
    {"empty key name", "Beacon Registry 1\n[A\\\\B]\n"},
    {"unclosed key", "Beacon Registry 1\n[A\n"},
    {"truncated", "Beacon Registry 1\n[A]\n\"x\"=sz:\"abc"},
};
void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.what; }
class DamagedHiveTest : public HiveFileTest, public ::testing::WithParamInterface<Damage> {};
} // namespace

TEST_P(DamagedHiveTest, IsAnErrorNeverAnEmptyRegistryAndStaysUntouched)
{
    const Damage& damage = GetParam();
    Write(registry.MachineHive(), damage.content);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "A", 0, KEY_READ, &key), ERROR_BADDB);
    EXPECT_NE(RegLastErrorText().find("damaged"), std::string::npos) << RegLastErrorText();
    EXPECT_EQ(RegPutString(HKEY_LOCAL_MACHINE, "B", "v", "w"), ERROR_BADDB);
    DWORD count = 0;
    EXPECT_EQ(RegQueryInfoKey(HKEY_LOCAL_MACHINE, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
              ERROR_BADDB);
    EXPECT_EQ(ReadFile(registry.MachineHive()), damage.content);
    // The other hive is unaffected.
    EXPECT_EQ(RegPutString(HKEY_CURRENT_USER, "B", "v", "w"), ERROR_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Hive, DamagedHiveTest, ::testing::ValuesIn(kDamaged),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             return beacon::testing::TestNameFrom(info.param.what);
                         });

namespace {
// A value line as a person may write it, and the type and bytes a query
// gives for it (texts with their terminating zero).
struct ValueForm {
    const char* what;
    const char* line;
    DWORD type;
    std::string bytes;
};
using namespace std::string_literals;
const ValueForm kValueForms[] = {
    {"text", R"("v"=sz:"COM1 \"x\"\\\t\x01")", REG_SZ, "COM1 \"x\"\\\t\x01\0"s},
    {"empty text", R"("v"=sz:"")", REG_SZ, "\0"s},
    {"expandable text", R"("v"=expand:"%HOME%/x")", REG_EXPAND_SZ, "%HOME%/x\0"s},
    {"number", R"("v"=dword:0000ff09)", REG_DWORD, "\x09\xff\0\0"s},
    {"number in capitals", R"("v"=dword:0000FF09)", REG_DWORD, "\x09\xff\0\0"s},
    {"bytes", R"("v"=hex:01,ff)", REG_BINARY, "\x01\xff"s},
    {"no bytes", R"("v"=hex:)", REG_BINARY, ""},
    {"texts", R"("v"=multi:"a","b c")", REG_MULTI_SZ, "a\0b c\0\0"s},
    {"no texts", R"("v"=multi:)", REG_MULTI_SZ, "\0"s},
    {"texts ending with a comma", R"("v"=multi:"a",)", REG_MULTI_SZ, "a\0\0"s},
    {"default value", R"(@=sz:"d")", REG_SZ, "d\0"s},
    {"text as bytes with its zero", R"("v"=hex(1):2f,64,65,76,2f,74,74,79,55,53,42,30,00)", REG_SZ, "/dev/ttyUSB0\0"s},
    {"text as bytes without its zero", R"("v"=hex(1):61,62)", REG_SZ, "ab\0"s},
    {"text as no bytes", R"("v"=hex(1):)", REG_SZ, "\0"s},
    {"text as bytes with two zeros", R"("v"=hex(1):61,00,00)", REG_SZ, "a\0\0"s},
    {"text as bytes with a zero inside", R"("v"=hex(1):61,00,62,00)", REG_SZ, "a\0b\0"s},
    {"expandable text as bytes beginning with zero", R"("v"=hex(2):00,01)", REG_EXPAND_SZ, "\0\x01\0"s},
    {"texts as bytes", R"("v"=hex(7):61,00,62,00,00)", REG_MULTI_SZ, "a\0b\0\0"s},
    {"texts as bytes with an empty one", R"("v"=hex(7):61,00,00,62,00,00)", REG_MULTI_SZ, "a\0\0b\0\0"s},
    {"texts as bytes without zeros", R"("v"=hex(7):61,62)", REG_MULTI_SZ, "ab"s},
    {"texts as bytes with one zero", R"("v"=hex(7):61,00)", REG_MULTI_SZ, "a\0"s},
    {"texts as a lone zero", R"("v"=hex(7):00)", REG_MULTI_SZ, "\0"s},
    {"texts as no bytes", R"("v"=hex(7):)", REG_MULTI_SZ, ""},
    {"number as bytes", R"("v"=hex(4):01,02,03,04)", REG_DWORD, "\x01\x02\x03\x04"s},
    {"short number", R"("v"=hex(4):01)", REG_DWORD, "\x01"s},
    {"long number", R"("v"=hex(4):01,02,03,04,05)", REG_DWORD, "\x01\x02\x03\x04\x05"s},
    {"bytes by number", R"("v"=hex(3):7f)", REG_BINARY, "\x7f"s},
    {"no type", R"("v"=hex(0):)", REG_NONE, ""},
    {"quad number", R"("v"=hex(11):00,01,02,03,04,05,06,07)", REG_QWORD, "\0\x01\x02\x03\x04\x05\x06\x07"s},
    {"largest type", R"("v"=hex(4294967295):ff)", 0xFFFFFFFFu, "\xff"s},
    {"type with a leading zero", R"("v"=hex(01):61,00)", REG_SZ, "a\0"s},
    {"bytes in capitals", R"("v"=hex:AB,Cd)", REG_BINARY, "\xab\xcd"s},
};
void PrintTo(const ValueForm& form, std::ostream* os) { *os << form.what; }
class ValueFormTest : public HiveFileTest, public ::testing::WithParamInterface<ValueForm> {
protected:
    // The value's type and bytes as this process reads them.
    void Query(DWORD& type, std::string& bytes)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "A", 0, KEY_READ, &key), ERROR_SUCCESS) << RegLastErrorText();
        const char* name = GetParam().line[0] == '@' ? "" : "v";
        DWORD size = 0;
        ASSERT_EQ(RegQueryValueEx(key, name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        bytes.assign(size, '\0');
        ASSERT_EQ(RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};
} // namespace

// Every form the reader takes is written back, when the program writes the
// file for any change, in a form that reads back as the same value.
TEST_P(ValueFormTest, ReadsBackTheSameAfterTheProgramRewritesTheFile)
{
    const ValueForm& form = GetParam();
    Write(registry.MachineHive(), std::string("Beacon Registry 1\n[A]\n") + form.line + "\n");
    DWORD type = 0;
    std::string bytes;
    ASSERT_NO_FATAL_FAILURE(Query(type, bytes));
    EXPECT_EQ(type, form.type);
    EXPECT_EQ(bytes, form.bytes);

    ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, "B", "w", "x"), ERROR_SUCCESS) << RegLastErrorText();
    const std::string written = ReadFile(registry.MachineHive());
    // Another process would parse the file afresh: make this one do so too.
    Write(registry.MachineHive(), written + "\n");
    ASSERT_NO_FATAL_FAILURE(Query(type, bytes)) << written;
    EXPECT_EQ(type, form.type) << written;
    EXPECT_EQ(bytes, form.bytes) << written;

    // Written once more, the file stays as it is.
    ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, "B", "w", "y"), ERROR_SUCCESS) << RegLastErrorText();
    std::string again = ReadFile(registry.MachineHive());
    const std::size_t changed = again.find("\"w\"=sz:\"y\"");
    ASSERT_NE(changed, std::string::npos) << again;
    again.replace(changed, 10, "\"w\"=sz:\"x\"");
    EXPECT_EQ(again, written);
}

INSTANTIATE_TEST_SUITE_P(Hive, ValueFormTest, ::testing::ValuesIn(kValueForms),
                         [](const ::testing::TestParamInfo<ValueForm>& info) {
                             return beacon::testing::TestNameFrom(info.param.what);
                         });

// Names that differ beyond ASCII case ("Müller" and "MÜLLER", "Straße" and
// "STRASSE") were different names to the program that wrote an older file:
// the file still loads, the first one listed answers to either spelling, and
// rewriting the file keeps both with their values.
TEST_F(HiveFileTest, NamesAlikeOnlyBeyondAsciiCaseInAnOlderFileAreKept)
{
    Write(registry.MachineHive(), "Beacon Registry 1\n"
                                  "[A]\n"
                                  "[A\\Müller]\n\"x\"=sz:\"1\"\n"
                                  "[A\\MÜLLER]\n\"x\"=sz:\"2\"\n"
                                  "[A\\MÜLLER\\Sub]\n\"y\"=sz:\"3\"\n"
                                  "[B]\n\"Straße\"=sz:\"s\"\n\"STRASSE\"=sz:\"S\"\n");
    std::string value;
    ASSERT_EQ(RegGetString(HKEY_LOCAL_MACHINE, "A\\müller", "x", value), ERROR_SUCCESS) << RegLastErrorText();
    EXPECT_EQ(value, "1");
    ASSERT_EQ(RegGetString(HKEY_LOCAL_MACHINE, "B", "strasse", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "s");

    ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, "C", "v", "w"), ERROR_SUCCESS);
    const std::string text = ReadFile(registry.MachineHive());
    EXPECT_NE(text.find("[A\\Müller]\n\"x\"=sz:\"1\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[A\\MÜLLER]\n\"x\"=sz:\"2\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[A\\MÜLLER\\Sub]\n\"y\"=sz:\"3\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Straße\"=sz:\"s\"\n\"STRASSE\"=sz:\"S\"\n"), std::string::npos) << text;
}

// A writer killed between writing its temporary copy of the hive and
// renaming it leaves the copy: the next write removes the copies whose
// writers are gone, however new, and nothing else.
TEST_F(HiveFileTest, CopiesLeftByEndedWritersAreRemovedByTheNextWrite)
{
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string gone = std::to_string(ended);
    const std::string self = std::to_string(::getpid());
    const struct {
        std::string name;
        bool old;
        bool removed;
    } cases[] = {
        {"Machine.reg.tmp" + gone + "_1", true, true},
        {"Machine.reg.tmp" + gone + "_2", false, true},
        {"Machine.reg.tmp" + self + "_3", true, false},
        {"User.reg.tmp" + gone + "_1", true, false},
        {"Machine.reg.tmp" + gone, true, false},
        {"Machine.reg.tmpx_1", true, false},
        {"Machine.reg.tmp99999999999_1", true, false},
        {"Other.reg.tmp" + gone + "_1", true, false},
    };
    for (const auto& c : cases) {
        const std::string path = registry.Dir() + "/" + c.name;
        Write(path, "Beacon Registry 1\n[Copy]\n");
        if (c.old) {
            const struct timeval hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
            ASSERT_EQ(::utimes(path.c_str(), hourAgo), 0);
        }
    }
    ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, "A", "x", "1"), ERROR_SUCCESS);
    for (const auto& c : cases)
        EXPECT_EQ(::access((registry.Dir() + "/" + c.name).c_str(), F_OK) != 0, c.removed) << c.name;
}

// The file damaged while this process's changes wait to be written: the
// write reports it and leaves the file as it is; the changes are dropped.
TEST_F(HiveFileTest, DamageFoundWhenWritingIsReportedAndTheFileKept)
{
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "A"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("x", "1"), ERROR_SUCCESS);
    Write(registry.MachineHive(), "garbage");
    EXPECT_EQ(key.Close(), ERROR_BADDB);
    EXPECT_NE(RegLastErrorText().find("damaged"), std::string::npos) << RegLastErrorText();
    EXPECT_EQ(ReadFile(registry.MachineHive()), "garbage");
    Write(registry.MachineHive(), "Beacon Registry 1\n[B]\n");
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, "B"));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "A"));
}

TEST_F(HiveFileTest, RepairedFileIsReadAgain)
{
    Write(registry.MachineHive(), "garbage");
    std::string value;
    EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, "A", "x", value), ERROR_BADDB);
    Write(registry.MachineHive(), "Beacon Registry 1\n[A]\n\"x\"=sz:\"fixed\"\n");
    EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, "A", "x", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "fixed");
}

TEST_F(HiveFileTest, UnwritableFolderIsAccessDenied)
{
    ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, "A", "x", "1"), ERROR_SUCCESS);
    std::string before = ReadFile(registry.MachineHive());
    ::chmod(registry.Dir().c_str(), 0555);
    ::unlink((registry.MachineHive() + ".lock").c_str());
    {
        beacon::testing::PermissionsBindThisThread anyUser; // the superuser too
        ASSERT_TRUE(anyUser.Ok());
        EXPECT_EQ(RegPutString(HKEY_LOCAL_MACHINE, "A", "x", "2"), ERROR_ACCESS_DENIED);
    }
    ::chmod(registry.Dir().c_str(), 0755);
    EXPECT_EQ(ReadFile(registry.MachineHive()), before);
    // The change that could not be written is dropped: the file's value is read.
    std::string value;
    EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, "A", "x", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "1");
}

namespace {

// A hive as the program leaves it: keys below the application's with texts.
std::string WholeHive(Hive hive)
{
    const HKEY root = hive == Hive::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const std::string app = "Software\\Corvane\\Beacon\\CurrentVersion";
    for (const char* key : {"Database", "Language", "AutoImport", "WebLinks\\1", "WebLinks\\2"})
        for (const char* name : {"Path", "Folder", "URL"})
            EXPECT_EQ(RegPutString(root, app + "\\" + key, name, std::string("/home/ann/") + key + "/" + name),
                      ERROR_SUCCESS);
    return ReadFile(HiveFilePath(hive));
}

struct AsideCase {
    Hive hive;
    const beacon::testing::HiveCut* cut;
};

void PrintTo(const AsideCase& c, std::ostream* os) { *os << (c.hive == Hive::Machine ? "machine hive, " : "user hive, ") << c.cut->name; }

std::vector<AsideCase> AsideCases()
{
    std::vector<AsideCase> cases;
    for (Hive hive : {Hive::Machine, Hive::User})
        for (const auto& cut : beacon::testing::kHiveCuts) cases.push_back({hive, &cut});
    return cases;
}

class DamagedHiveAside : public HiveFileTest, public ::testing::WithParamInterface<AsideCase> {};

} // namespace

// A damaged file is found with its line; set aside, it is kept whole beside
// the hive, which is then usable again, and the other hive is left alone.
TEST_P(DamagedHiveAside, IsToldByLineAndKeptWholeBesideAHiveThatWorksAgain)
{
    const Hive hive = GetParam().hive, other = hive == Hive::Machine ? Hive::User : Hive::Machine;
    const std::string path = HiveFilePath(hive);
    const std::string otherText = WholeHive(other);
    std::size_t line = 0;
    const std::string damaged = GetParam().cut->damage(WholeHive(hive), line);
    Write(path, damaged);

    HiveDamage damage;
    ASSERT_TRUE(FindHiveDamage(hive, damage));
    EXPECT_EQ(damage.path, path);
    EXPECT_EQ(damage.line, line);
    EXPECT_FALSE(damage.what.empty());
    // Every call on the hive names the file and the line.
    std::string value;
    EXPECT_EQ(RegGetString(hive == Hive::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, "Software", "x", value),
              ERROR_BADDB);
    EXPECT_NE(RegLastErrorText().find(damage.Text()), std::string::npos) << RegLastErrorText();
    EXPECT_NE(damage.Text().find(path + " is damaged at line " + std::to_string(line) + " ("), std::string::npos)
        << damage.Text();

    ASSERT_EQ(DamagedHiveCopyName(hive), path + ".damaged");
    std::string kept;
    ASSERT_EQ(SetDamagedHiveAside(hive, kept), ERROR_SUCCESS) << RegLastErrorText();
    EXPECT_EQ(kept, path + ".damaged");
    EXPECT_EQ(ReadFile(kept), damaged);
    EXPECT_FALSE(FindHiveDamage(hive, damage));
    const HKEY root = hive == Hive::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    EXPECT_FALSE(RegKeyExists(root, "Software"));
    EXPECT_EQ(RegPutString(root, "Software\\Corvane", "New", "1"), ERROR_SUCCESS);
    EXPECT_EQ(RegGetString(root, "Software\\Corvane", "New", value), ERROR_SUCCESS);
    EXPECT_EQ(ReadFile(HiveFilePath(other)), otherText);
    EXPECT_EQ(ReadFile(kept), damaged) << "a write of the hive touched the damaged copy";
}

INSTANTIATE_TEST_SUITE_P(Cuts, DamagedHiveAside, ::testing::ValuesIn(AsideCases()),
                         [](const ::testing::TestParamInfo<AsideCase>& info) {
                             return std::string(info.param.hive == Hive::Machine ? "Machine_" : "User_") +
                                    beacon::testing::TestNameFrom(info.param.cut->name);
                         });

// A second damage is kept beside the first, which stays as it was; a file
// repaired before the set-aside stays where it is.
TEST_F(HiveFileTest, ASecondDamagedCopyGoesBesideTheFirstAndARepairedFileStays)
{
    const std::string path = registry.MachineHive();
    std::string kept;
    Write(path, "first damage");
    ASSERT_EQ(SetDamagedHiveAside(Hive::Machine, kept), ERROR_SUCCESS);
    Write(path, "second damage");
    EXPECT_EQ(DamagedHiveCopyName(Hive::Machine), path + ".damaged-2");
    ASSERT_EQ(SetDamagedHiveAside(Hive::Machine, kept), ERROR_SUCCESS);
    EXPECT_EQ(kept, path + ".damaged-2");
    EXPECT_EQ(ReadFile(path + ".damaged"), "first damage");
    EXPECT_EQ(ReadFile(path + ".damaged-2"), "second damage");

    Write(path, "third damage");
    HiveDamage damage;
    ASSERT_TRUE(FindHiveDamage(Hive::Machine, damage));
    Write(path, "Beacon Registry 1\n[A]\n\"x\"=sz:\"repaired\"\n");
    ASSERT_EQ(SetDamagedHiveAside(Hive::Machine, kept), ERROR_SUCCESS);
    EXPECT_EQ(kept, "");
    EXPECT_EQ(ReadFile(path), "Beacon Registry 1\n[A]\n\"x\"=sz:\"repaired\"\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-3"));
}

// A set-aside the file system refuses is told with the file, and the
// damaged file stays where it is.
TEST_F(HiveFileTest, ASetAsideThatCannotMoveTheFileIsToldAndLeavesIt)
{
    const std::string path = registry.MachineHive();
    Write(path, "damage");
    platform::sys::ScopedFileFault fault([](platform::sys::FileOperation operation, const std::string&, const std::string&) {
        return operation == platform::sys::FileOperation::Move ? DWORD{ERROR_WRITE_FAULT} : DWORD{ERROR_SUCCESS};
    });
    std::string kept = "x";
    EXPECT_EQ(SetDamagedHiveAside(Hive::Machine, kept), static_cast<LONG>(ERROR_WRITE_FAULT));
    EXPECT_EQ(kept, "");
    EXPECT_NE(RegLastErrorText().find("registry file " + path + " cannot be set aside as " + path + ".damaged: "),
              std::string::npos)
        << RegLastErrorText();
    EXPECT_EQ(ReadFile(path), "damage");
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
}

// A damaged hive set aside with each of its calls (the move and the
// folder's sync) met by a fault in turn, and a power cut just after it: a
// set-aside told done stays done (the damaged file kept beside the hive's
// free name); one that failed, its folder's sync included, is told and
// leaves the damaged file at the hive's name; the next start sets aside
// what is still damaged and the hive is written anew.
TEST_F(HiveFileTest, ASetAsideMetByAFaultAtAnyCallIsToldOrLasts)
{
    using beacon::testing::CallFault;
    const std::string path = registry.MachineHive(), kept = path + ".damaged";
    const beacon::testing::TempDir toldDir;
    const std::string toldFile = toldDir.File("told");
    int runs = 0;
    for (const CallFault fault : beacon::testing::kEveryFaultAndCut) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(beacon::testing::CallFaultName(fault)) + " at call " + std::to_string(nth));
            std::filesystem::remove(kept);
            Write(path, "damage");
            std::filesystem::remove(toldFile);
            const bool struck = beacon::testing::RunWithCallFault(registry.Dir(), nth, fault, [&] {
                std::string keptAs;
                const LONG told = SetDamagedHiveAside(Hive::Machine, keptAs);
                std::ofstream(toldFile) << told;
            });
            const std::string told = ReadFile(toldFile);
            if (told == "0") {
                // Told done: no cut takes it back (a cut just after the step included).
                EXPECT_EQ(ReadFile(kept), "damage");
                EXPECT_NE(ReadFile(path), "damage");
            }
            if (!struck) {
                EXPECT_EQ(told, "0");
                break;
            }
            ++runs;
            if (!told.empty() && told != "0") {
                EXPECT_EQ(ReadFile(path), "damage");
                EXPECT_FALSE(std::filesystem::exists(kept));
            }
            // The next start sets aside what is still damaged.
            std::string keptAs;
            HiveDamage damage;
            if (FindHiveDamage(Hive::Machine, damage)) {
                std::filesystem::remove(kept);
                EXPECT_EQ(SetDamagedHiveAside(Hive::Machine, keptAs), ERROR_SUCCESS);
            }
            EXPECT_EQ(RegPutString(HKEY_LOCAL_MACHINE, "Software\\Corvane", "New", "2"), ERROR_SUCCESS);
            EXPECT_FALSE(FindHiveDamage(Hive::Machine, damage));
        }
    }
    // The move and the folder's sync, each met four ways; the sync also
    // failed before a cut.
    EXPECT_GE(runs, 2 * 4 + 1);
    ::testing::Test::RecordProperty("runs", runs);
}

// The program's settings written to the machine hive as System Options and
// the automatic import write them (the import's folder, the time of the file
// imported last: set, then flushed), with each call of the hive's write met
// in turn by an I/O error, a full disk or a power cut: a failure is told and
// the hive reads as it was; a write told done reads back; after a cut the
// hive reads whole, old or new. The next write lands, is read back, and
// nothing is left beside the hive.
TEST_F(HiveFileTest, AWriteMetByAFaultAtAnyCallKeepsTheHiveWholeAndTheNextWriteLands)
{
    using beacon::testing::CallFault;
    const char* const key = "Software\\Corvane\\Beacon\\CurrentVersion\\AutoImport";
    auto put = [&](const std::string& folder, const std::string& time) -> LONG {
        HKEY k = nullptr;
        LONG err = RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
        if (err != ERROR_SUCCESS) return err;
        err = RegSetValueEx(k, "AutoImportDirectory", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                            static_cast<DWORD>(folder.size() + 1));
        if (err == ERROR_SUCCESS)
            err = RegSetValueEx(k, "LastAutoImportDate", 0, REG_SZ, reinterpret_cast<const BYTE*>(time.c_str()),
                                static_cast<DWORD>(time.size() + 1));
        if (err == ERROR_SUCCESS) err = RegFlushKey(k);
        RegCloseKey(k);
        return err;
    };
    auto read = [&] {
        std::string folder = "-", time = "-";
        RegGetString(HKEY_LOCAL_MACHINE, key, "AutoImportDirectory", folder);
        RegGetString(HKEY_LOCAL_MACHINE, key, "LastAutoImportDate", time);
        return folder + "|" + time;
    };
    // The hive holds more than the settings: the whole file stays.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\K" + std::to_string(i), "", "value"),
                  ERROR_SUCCESS);
    int runs = 0;
    // What the write told, kept outside the hive's folder: a cut does not take it back.
    const beacon::testing::TempDir toldDir;
    const std::string toldFile = toldDir.File("told");
    for (const CallFault fault : beacon::testing::kEveryFaultAndCut) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(beacon::testing::CallFaultName(fault)) + " at call " + std::to_string(nth));
            const std::string old = "/old" + std::to_string(runs), made = "/new" + std::to_string(runs);
            ASSERT_EQ(put(old, "2026-01-01 08:00"), ERROR_SUCCESS);
            const std::string before = ReadFile(registry.Dir() + "/Machine.reg");
            std::filesystem::remove(toldFile);
            const bool struck = beacon::testing::RunWithCallFault(
                registry.Dir(), nth, fault, [&] { std::ofstream(toldFile) << put(made, "2026-02-02 09:30"); });
            const std::string told = ReadFile(toldFile);
            const std::string after = read(), oldRead = old + "|2026-01-01 08:00", newRead = made + "|2026-02-02 09:30";
            // Told done: no cut takes it back (a cut just after the write included).
            if (told == "0") {
                EXPECT_EQ(after, newRead);
            }
            if (!struck) {
                EXPECT_EQ(told, "0");
                break;
            }
            ++runs;
            if (told.empty()) {
                EXPECT_TRUE(beacon::testing::IsPowerCut(fault)) << "a failed write not told";
                EXPECT_TRUE(after == oldRead || after == newRead) << after; // cut before it was told
            } else if (told != "0") {
                // Failed (a folder sync that failed included), and told: the hive as it was.
                EXPECT_EQ(after, oldRead);
                EXPECT_EQ(ReadFile(registry.Dir() + "/Machine.reg"), before);
            }
            std::string value;
            EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\K199", "", value), ERROR_SUCCESS);
            ASSERT_EQ(put(made, "2026-03-03 10:00"), ERROR_SUCCESS);
            EXPECT_EQ(read(), made + "|2026-03-03 10:00");
            std::vector<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(registry.Dir()))
                if (entry.path().filename().string().find(".tmp") != std::string::npos)
                    left.push_back(entry.path().filename().string());
            EXPECT_TRUE(left.empty()) << left.front();
        }
    }
    // The temporary's creation, its pieces, its flush, its rename and the
    // folder's sync, each met four ways; the sync also failed before a cut.
    EXPECT_GE(runs, 5 * 4 + 1);
    ::testing::Test::RecordProperty("runs", runs);
}

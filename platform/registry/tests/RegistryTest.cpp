/*
 * Exercises the registry through its two faces, the RegKey wrapper and the Reg* functions, mostly
 * by writing with one handle or call and reading back with another. The fixture's temporary
 * registry lies beneath both, so what one face stores the other must find. One test skips the
 * writing calls and puts hive text straight into the machine hive file, then reads it through both
 * faces. Name matching is driven by a table of spellings, and the last test works without the
 * fixture, checking only which file paths are chosen.
 */
#include "platform/registry/RegKey.h"
#include "platform/registry/Registry.h"

#include "platform/registry/Hive.h"
#include "testing/ScopedEnv.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace platform::registry;

namespace {
// AccessRightsAndDeletion names the inner parts of this path, "SOFTWARE\\Corvane" and "Beacon", by
// hand, so a change here has to be made there too.
const char* const kApp = "SOFTWARE\\Corvane\\Beacon\\CurrentVersion";

// GoogleTest builds a new fixture object for every test, so a test starts with its own
// TempRegistry and sees no keys left by another.
class RegistryTest : public ::testing::Test {
protected:
    beacon::testing::TempRegistry registry;
};
} // namespace

TEST_F(RegistryTest, MissingKeyAndMissingValueAreNotFound)
{
    HKEY key = nullptr;
    // Has to run before the RegPutString below, which creates kApp on the way to its Database
    // subkey.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kApp, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, std::string(kApp) + "\\Database", "Path", "/data/Beacon.db"),
              ERROR_SUCCESS);
    std::string value;
    EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, std::string(kApp) + "\\Database", "Lock", value), ERROR_FILE_NOT_FOUND);
    // Stored as "Path" and asked for as "path": value names match without regard to case.
    EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, std::string(kApp) + "\\Database", "path", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "/data/Beacon.db");
}

TEST_F(RegistryTest, ValueTypesRoundTrip)
{
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kApp), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("", "default"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("Folder", "%HOME%/x", REG_EXPAND_SZ), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDword("LegendOn", 1), ERROR_SUCCESS);
    // A zero byte, a quote and a newline would each upset a store that treated the data as text,
    // so they show that binary values come back byte for byte.
    ASSERT_EQ(key.SetBinary("WindowPos", {0, 1, 0xFF, '"', '\n'}), ERROR_SUCCESS);
    ASSERT_EQ(key.SetMultiString("List", {"one", "two \"2\""}), ERROR_SUCCESS);

    // A second handle, opened while the first is still open, so the reads below can't be answered
    // from anything kept in the writing object.
    RegKey again;
    ASSERT_EQ(again.Open(HKEY_CURRENT_USER, kApp), ERROR_SUCCESS);
    std::string s;
    DWORD d = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> list;
    EXPECT_EQ(again.QueryString("", s), ERROR_SUCCESS);
    EXPECT_EQ(s, "default");
    EXPECT_EQ(again.QueryString("folder", s), ERROR_SUCCESS);
    // The %HOME% reference comes back as written; QueryString does not expand it even though the
    // type is REG_EXPAND_SZ.
    EXPECT_EQ(s, "%HOME%/x");
    EXPECT_EQ(again.QueryDword("LEGENDON", d), ERROR_SUCCESS);
    EXPECT_EQ(d, 1u);
    EXPECT_EQ(again.QueryBinary("WindowPos", bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 1, 0xFF, '"', '\n'}));
    EXPECT_EQ(again.QueryMultiString("List", list), ERROR_SUCCESS);
    EXPECT_EQ(list, (std::vector<std::string>{"one", "two \"2\""}));
    DWORD type = 0;
    EXPECT_EQ(again.QueryType("Folder", type), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_EXPAND_SZ);
    // A number is not turned into text: the read fails instead of yielding "1".
    EXPECT_EQ(again.QueryString("LegendOn", s), ERROR_INVALID_DATA);
}

TEST_F(RegistryTest, QueryTellsSizeAndShortBuffers)
{
    ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, kApp, "Text", "hello"), ERROR_SUCCESS);
    RegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kApp), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // With no data buffer the call succeeds and only reports type and size.
    EXPECT_EQ(RegQueryValueEx(key.Handle(), "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // Five letters and the terminating NUL: "hello" takes 6 bytes.
    EXPECT_EQ(size, 6u);
    char small[3];
    size = sizeof small;
    // size goes in as the room available, 3, and comes out as the room needed, 6, so a caller can
    // allocate and ask again.
    EXPECT_EQ(RegQueryValueEx(key.Handle(), "Text", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    char name[3];
    DWORD nameSize = sizeof name;
    // The name "Text" needs 5 bytes with its NUL and the buffer has 3.
    EXPECT_EQ(RegEnumValue(key.Handle(), 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // The key holds one value, so index 1 is past the end, and that is reported whatever the
    // buffer size.
    EXPECT_EQ(RegEnumValue(key.Handle(), 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

// A number read takes numbers only: a value of another type, however short,
// is no number and leaves the caller's value (its default) as it was.
TEST_F(RegistryTest, NumberReadTakesOnlyNumbers)
{
    // One line of hive text, the status expected and what the caller's variable holds afterwards;
    // 99 means it was left alone. Number data shorter than four bytes is accepted, so hex(4):07
    // reads as 7, while five bytes give ERROR_MORE_DATA. The row hex:02,00,00,00 has the bytes of
    // a little-endian 2 but is binary, and so is refused.
    const struct {
        const char* line;
        LONG result;
        DWORD value;
    } cases[] = {
        {"\"v\"=dword:00000002", ERROR_SUCCESS, 2},           {"\"v\"=hex(4):07", ERROR_SUCCESS, 7},
        {"\"v\"=hex(4):01,02,03,04,05", ERROR_MORE_DATA, 99}, {"\"v\"=sz:\"2\"", ERROR_INVALID_DATA, 99},
        {"\"v\"=sz:\"-24\"", ERROR_INVALID_DATA, 99},         {"\"v\"=expand:\"0\"", ERROR_INVALID_DATA, 99},
        {"\"v\"=hex:02,00,00,00", ERROR_INVALID_DATA, 99},    {"\"v\"=multi:\"1\"", ERROR_INVALID_DATA, 99},
        {"\"v\"=hex(11):02", ERROR_INVALID_DATA, 99},         {"\"other\"=dword:00000002", ERROR_FILE_NOT_FOUND, 99},
    };
    for (const auto& c : cases) {
        std::string text = "Beacon Registry 1\n[";
        text.append(kApp).append("]\n").append(c.line).append("\n");
        // Mode "wb" empties the file, so the previous row's value is gone. The registry has to
        // notice the rewritten file, since rows after the first expect other results from the same
        // key.
        FILE* file = std::fopen(registry.MachineHive().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        // Closing flushes the buffered text; the key opened next would otherwise find an
        // incomplete hive.
        std::fclose(file);
        RegKey key;
        ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kApp), ERROR_SUCCESS) << c.line;
        DWORD value = 99;
        EXPECT_EQ(key.QueryDword("v", value), c.result) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
        // Set back because a successful QueryDword has overwritten it, which would hide a
        // RegGetDword that stored nothing.
        value = 99;
        EXPECT_EQ(RegGetDword(HKEY_LOCAL_MACHINE, kApp, "v", value), c.result) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
}

TEST_F(RegistryTest, NamesKeepCaseAndEnumerateInStableOrder)
{
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kApp), ERROR_SUCCESS);
    for (const char* name : {"Versions", "autoImport", "Language", "TargetDir"}) {
        RegKey sub;
        ASSERT_EQ(sub.Create(key.Handle(), name), ERROR_SUCCESS);
    }
    RegKey same;
    DWORD disposition = 0;
    // Opens the "Language" key made in the loop; the list of subkeys below still has it once, in
    // its first spelling.
    ASSERT_EQ(same.Create(key.Handle(), "LANGUAGE", KEY_ALL_ACCESS, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    for (const char* name : {"Zeta", "alpha", "Mid"}) ASSERT_EQ(key.SetDword(name, 1), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDword("ALPHA", 2), ERROR_SUCCESS); // the existing value, keeping its name

    std::vector<std::string> keys, values;
    ASSERT_EQ(key.SubKeyNames(keys), ERROR_SUCCESS);
    // Subkeys come sorted without regard to case: by plain byte order "autoImport" would be last,
    // after "Versions".
    EXPECT_EQ(keys, (std::vector<std::string>{"autoImport", "Language", "TargetDir", "Versions"}));
    ASSERT_EQ(key.ValueNames(values), ERROR_SUCCESS);
    // Values, unlike subkeys, keep the order in which they were first set.
    EXPECT_EQ(values, (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
}

TEST_F(RegistryTest, AccessRightsAndDeletion)
{
    ASSERT_EQ(RegPutString(HKEY_LOCAL_MACHINE, std::string(kApp) + "\\Database", "Path", "p"), ERROR_SUCCESS);
    RegKey readOnly;
    // Opened before the deletion below and kept, so that it can later stand for a handle whose key
    // has gone.
    ASSERT_EQ(readOnly.Open(HKEY_LOCAL_MACHINE, kApp, KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(readOnly.SetDword("x", 1), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(RegLastErrorText().empty());

    RegKey writable;
    ASSERT_EQ(writable.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane", KEY_ALL_ACCESS), ERROR_SUCCESS);
    // A key with subkeys is not deleted by RegDeleteKey, only by RegDeleteTree.
    EXPECT_EQ(writable.DeleteSubKey("Beacon"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, std::string(kApp) + "\\Database"));
    EXPECT_EQ(writable.DeleteTree("Beacon"), ERROR_SUCCESS);
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Beacon"));
    EXPECT_EQ(writable.DeleteSubKey("Beacon"), ERROR_FILE_NOT_FOUND);
    // A handle whose key went away says so.
    std::string s;
    EXPECT_EQ(readOnly.QueryString("Path", s), ERROR_KEY_DELETED);
    // This handle's own key, Corvane, is still there, so the missing value is reported and not a
    // deleted key.
    EXPECT_EQ(writable.DeleteValue("none"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ClassesRootIsTheMachineClassesKey)
{
    // The empty value name addresses the key's default value.
    ASSERT_EQ(
        RegPutString(HKEY_CLASSES_ROOT, "VelDBAccess.CoDatabaseAccess\\CurVer", "", "VelDBAccess.CoDatabaseAccess.1"),
        ERROR_SUCCESS);
    std::string value;
    EXPECT_EQ(RegGetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\VelDBAccess.CoDatabaseAccess\\CurVer", "", value),
              ERROR_SUCCESS);
    EXPECT_EQ(value, "VelDBAccess.CoDatabaseAccess.1");
    // The user hive is another file.
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, "Software"));
}

TEST_F(RegistryTest, InvalidHandlesAndPaths)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // key still holds the old handle after the close, so a closed handle must be recognised and
    // refused, here and in the query below.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    // The path is A, two backslashes, B. Its empty middle part makes it malformed, which is
    // reported in place of a key not found.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "A\\\\B", 0, KEY_READ, &key), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "\\A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
}

namespace {

struct NameSpelling {
    const char* created;
    const char* asked;
    bool same;
};

// In "Straße" the ß folds to "ss", so a 6-letter name equals a 7-letter one and comparing letter
// by letter would not do.
const NameSpelling kSpellings[] = {
    {"Schlüssel", "SCHLÜSSEL", true}, {"Straße", "STRASSE", true}, // full case folding
    {"Ελληνικά", "ΕΛΛΗΝΙΚΆ", true},   {"Настройки", "НАСТРОЙКИ", true}, {"Müller", "Muller", false}, // accents count
    {"設定", "設定", true},
};

class NameSpellings : public RegistryTest, public ::testing::WithParamInterface<NameSpelling> {};

} // namespace

TEST_P(NameSpellings, KeysAndValuesIgnoreCaseBeyondAscii)
{
    const NameSpelling& c = GetParam();
    const std::string base = std::string(kApp) + "\\";
    RegKey created;
    ASSERT_EQ(created.Create(HKEY_CURRENT_USER, base + c.created), ERROR_SUCCESS);
    // The value gets the same name as its key, so one row tests the matching of both.
    ASSERT_EQ(created.SetString(c.created, "wert"), ERROR_SUCCESS);

    RegKey opened;
    EXPECT_EQ(opened.Open(HKEY_CURRENT_USER, base + c.asked), c.same ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    std::string value;
    EXPECT_EQ(created.QueryString(c.asked, value), c.same ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    // A failed read leaves the string empty, as it was.
    EXPECT_EQ(value, c.same ? "wert" : "");

    // Setting the value under the other spelling changes the one value, which keeps its name.
    ASSERT_EQ(created.SetString(c.asked, "neu"), ERROR_SUCCESS);
    std::vector<std::string> names;
    ASSERT_EQ(created.ValueNames(names), ERROR_SUCCESS);
    // Where the spellings differ, the second SetString has added a value, listed after the first.
    const std::vector<std::string> expected =
        c.same ? std::vector<std::string>{c.created} : std::vector<std::string>{c.created, c.asked};
    EXPECT_EQ(names, expected);
    RegKey parent;
    ASSERT_EQ(parent.Open(HKEY_CURRENT_USER, kApp, KEY_ALL_ACCESS), ERROR_SUCCESS);
    RegKey again;
    DWORD disposition = 0;
    ASSERT_EQ(again.Create(parent.Handle(), c.asked, KEY_ALL_ACCESS, &disposition), ERROR_SUCCESS);
    // For "Muller" the earlier Open created nothing, so this Create makes a new key beside
    // "Müller".
    EXPECT_EQ(disposition, c.same ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY);
}

INSTANTIATE_TEST_SUITE_P(Table, NameSpellings, ::testing::ValuesIn(kSpellings));

// Started without HOME (a service manager, `env -i`), the hives are still the
// user's, never files in the folder the program was started from.
TEST(HiveFiles, WithoutHomeLieInTheHomeThePasswordDatabaseGives)
{
    // The other variables are cleared along with HOME so that settings on the machine running the
    // test can't alter the paths.
    beacon::testing::ScopedEnv noDir("BEACON_REGISTRY_DIR", nullptr), noHome("HOME", nullptr),
        noRoot("BEACON_ROOT", nullptr), noConfig("XDG_CONFIG_HOME", nullptr);
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_TRUE(entry && entry->pw_dir && entry->pw_dir[0] == '/');
    // Copied because getpwuid returns static storage that a later lookup, perhaps within
    // HiveFilePath, may overwrite.
    const std::string home = entry->pw_dir;
    EXPECT_EQ(HiveFilePath(Hive::Machine), home + "/.local/share/beacon/Registry/Machine.reg");
    EXPECT_EQ(HiveFilePath(Hive::User), home + "/.config/beacon/User.reg");
}

/*
 * Runs registration scripts through Registrar and checks what they leave in the registry.
 * RegistrarTest gives each test its own TempRegistry and Registrar; a script goes in through
 * StringRegister, the same script given to StringUnregister takes its entries out again, and
 * ErrorText tells why a script failed. The parameterised test feeds malformed scripts and compares
 * the machine hive's contents before and after.
 */
#include "platform/com/Registrar.h"

#include "platform/registry/RegKey.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>

using platform::com::Registrar;
using platform::registry::RegKey;
using platform::registry::RegKeyExists;

namespace {
class RegistrarTest : public ::testing::Test {
protected:
    std::string Hive() const { return beacon::testing::ReadFile(registry.MachineHive()); }
    // Declared before registrar, so it is set up first and torn down last.
    beacon::testing::TempRegistry registry;
    Registrar registrar;
};
} // namespace

TEST_F(RegistrarTest, ValueTypesAndReplacements)
{
    // The inserted text is still subject to the script's quoting: the doubled quote comes out as a
    // single one, and it''s is read back as it's. Replacement names ignore case, so %Module% finds
    // MODULE and %COUNT% finds Count.
    registrar.AddReplacement("MODULE", "/opt/it''s/Lib.so");
    registrar.AddReplacement("Count", "7");
    // A doubled percent sign stands for a literal one, which turns '%%HOME%%/x' into %HOME%/x
    // instead of looking up a replacement. Numbers may be decimal or hexadecimal (0x1F is 31), and
    // binary data takes two digits a byte, so 0aFF gives two bytes.
    ASSERT_EQ(registrar.StringRegister(R"(
HKLM {
  Software {
    'Beacon Test' = s '%Module%' {
      val Number = d %COUNT%
      val Hex = d 0x1F
      val Expand = e '%%HOME%%/x'
      val Bytes = b 0aFF
      val List = m 'one', 'two'
      Sub
    }
  }
})"),
              S_OK)
        << registrar.ErrorText();
    RegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, "Software\\Beacon Test"), ERROR_SUCCESS);
    std::string s;
    DWORD d = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> list;
    EXPECT_EQ(key.QueryString("", s), ERROR_SUCCESS);
    EXPECT_EQ(s, "/opt/it's/Lib.so");
    EXPECT_EQ(key.QueryDword("Number", d), ERROR_SUCCESS);
    EXPECT_EQ(d, 7u);
    EXPECT_EQ(key.QueryDword("Hex", d), ERROR_SUCCESS);
    EXPECT_EQ(d, 31u);
    EXPECT_EQ(key.QueryString("Expand", s), ERROR_SUCCESS);
    EXPECT_EQ(s, "%HOME%/x");
    EXPECT_EQ(key.QueryBinary("Bytes", bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x0A, 0xFF}));
    EXPECT_EQ(key.QueryMultiString("List", list), ERROR_SUCCESS);
    EXPECT_EQ(list, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, "Software\\Beacon Test\\Sub"));
}

TEST_F(RegistrarTest, ForceRemoveReplacesAndDeleteRemoves)
{
    ASSERT_EQ(platform::registry::RegPutString(HKEY_CLASSES_ROOT, "Old\\Stale", "x", "1"), ERROR_SUCCESS);
    ASSERT_EQ(platform::registry::RegPutString(HKEY_CLASSES_ROOT, "Gone\\Deep", "x", "1"), ERROR_SUCCESS);
    // ForceRemove drops the key with all below it before creating it anew, so Old loses Stale and
    // gains New. Delete removes Gone with its subkey and creates nothing.
    const char* script = "HKCR { ForceRemove Old = s 'fresh' { New } Delete Gone }";
    ASSERT_EQ(registrar.StringRegister(script), S_OK) << registrar.ErrorText();
    EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "Old\\Stale"));
    EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, "Old\\New"));
    EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "Gone"));
    ASSERT_EQ(registrar.StringUnregister(script), S_OK);
    // Old goes as a whole, including New, because the script owns a ForceRemove key outright; the
    // next test shows the gentler rule for plain keys.
    EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "Old"));
}

TEST_F(RegistrarTest, UnregisterKeepsWhatOthersAddedToPlainKeys)
{
    // No key here carries ForceRemove, so unregistering takes out the value Mine but must leave
    // Shared standing for the value that another program put there.
    const char* script = "HKCU { Software { Shared { val Mine = s 'x' } } }";
    ASSERT_EQ(registrar.StringRegister(script), S_OK);
    ASSERT_EQ(platform::registry::RegPutString(HKEY_CURRENT_USER, "Software\\Shared", "Theirs", "y"), ERROR_SUCCESS);
    ASSERT_EQ(registrar.StringUnregister(script), S_OK);
    std::string s;
    EXPECT_EQ(platform::registry::RegGetString(HKEY_CURRENT_USER, "Software\\Shared", "Mine", s), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(platform::registry::RegGetString(HKEY_CURRENT_USER, "Software\\Shared", "Theirs", s), ERROR_SUCCESS);
    // Unregistering what is not there is no error.
    EXPECT_EQ(registrar.StringUnregister("HKLM { Nothing { Here } }"), S_OK);
}

namespace {
// One broken script; what becomes part of the test's name and is printed when the case fails.
struct Malformed {
    const char* what;
    const char* script;
};
const Malformed kMalformed[] = {
    {"unknown root", "HKXX { A }"},
    {"missing brace", "HKCR { A = s 'x' "},
    {"unclosed string", "HKCR { A = s 'x }"},
    {"unknown type", "HKCR { A = q 'x' }"},
    {"bad number", "HKCR { A { val N = d 12x } }"},
    {"odd binary", "HKCR { A { val B = b 123 } }"},
    {"value without equals", "HKCR { A { val N d 1 } }"},
    {"unknown replacement", "HKCR { A = s '%NOPE%' }"},
    {"lone percent", "HKCR { A = s '100%' }"},
    {"stray token after root", "HKCR { A } }"},
    {"empty multi part", "HKCR { A { val M = m '' } }"},
};
class MalformedScriptTest : public RegistrarTest, public ::testing::WithParamInterface<Malformed> {};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Malformed; without it a failing case would be printed as raw bytes.
void PrintTo(const Malformed& m, std::ostream* os) { *os << m.what; }
} // namespace

TEST_P(MalformedScriptTest, IsRefusedWithReasonAndChangesNothing)
{
    ASSERT_EQ(platform::registry::RegPutString(HKEY_CLASSES_ROOT, "Existing", "", "kept"), ERROR_SUCCESS);
    // Comparing the hive's whole contents catches a write to any key in it, not only to those the
    // script names.
    std::string before = Hive();
    // The malformed part comes after a valid key, which must not be written either.
    std::string script = std::string("HKCR { Written = s 'no' }\n") + GetParam().script;
    EXPECT_EQ(registrar.StringRegister(script), DISP_E_EXCEPTION);
    EXPECT_NE(registrar.ErrorText().find("malformed registrar script"), std::string::npos) << registrar.ErrorText();
    // Unregistering refuses the script as well, before it deletes anything.
    EXPECT_EQ(registrar.StringUnregister(script), DISP_E_EXCEPTION);
    EXPECT_EQ(Hive(), before);
}

INSTANTIATE_TEST_SUITE_P(Registrar, MalformedScriptTest, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<Malformed>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so a description with blanks cannot be used as it is.
                             return beacon::testing::TestNameFrom(info.param.what);
                         });

TEST_F(RegistrarTest, RegistryFailureTakesBackWhatWasWritten)
{
    beacon::testing::TempDir dir;
    // A damaged user hive fails the second root; the first root's keys are taken back.
    FILE* f = std::fopen(registry.UserHive().c_str(), "w");
    std::fputs("garbage", f);
    std::fclose(f);
    // The script itself is well formed, so the failure arises only while writing, and the caller
    // gets the registry's own error instead of the DISP_E_EXCEPTION of a malformed script.
    EXPECT_EQ(registrar.StringRegister("HKLM { First = s 'x' } HKCU { Second }"), HRESULT_FROM_WIN32(ERROR_BADDB));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "First"));
    EXPECT_FALSE(registrar.ErrorText().empty());
}

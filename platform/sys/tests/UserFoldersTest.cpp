// The user's home, settings and installation folders: always absolute, the
// home from the password database when HOME does not name one.
#include "platform/sys/UserFolders.h"

#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <string>

namespace {

using beacon::testing::ScopedEnv;

// The home folder the password database gives this user.
std::string PasswordHome()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// One environment: HOME, BEACON_ROOT and XDG_CONFIG_HOME (null: unset), and
// the three answers ("~" stands for the password database's home).
struct FolderCase {
    const char* name;
    const char* home;
    const char* root;
    const char* config;
    std::string wantHome, wantRoot, wantConfig;
};

std::string Expand(const std::string& text)
{
    return text.starts_with("~") ? PasswordHome() + text.substr(1) : text;
}

class UserFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(UserFolders, AreAbsoluteWhateverTheEnvironmentSays)
{
    const FolderCase& c = GetParam();
    ASSERT_FALSE(PasswordHome().empty()) << "this user has no home in the password database";
    ScopedEnv home("HOME", c.home), root("BEACON_ROOT", c.root), config("XDG_CONFIG_HOME", c.config);
    EXPECT_EQ(platform::sys::HomeFolder(), Expand(c.wantHome));
    EXPECT_EQ(platform::sys::InstallationRoot(), Expand(c.wantRoot));
    EXPECT_EQ(platform::sys::ConfigFolder(), Expand(c.wantConfig));
}

const FolderCase kFolderCases[] = {
    {"HomeSet", "/home/ann", nullptr, nullptr, "/home/ann", "/home/ann/.local/share/beacon", "/home/ann/.config"},
    {"HomeUnset", nullptr, nullptr, nullptr, "~", "~/.local/share/beacon", "~/.config"},
    {"HomeEmpty", "", nullptr, nullptr, "~", "~/.local/share/beacon", "~/.config"},
    {"HomeRelative", ".", nullptr, nullptr, "~", "~/.local/share/beacon", "~/.config"},
    {"RootAndConfigGiven", nullptr, "/opt/beacon", "/etc/xdg-ann", "~", "/opt/beacon", "/etc/xdg-ann"},
    {"RelativeRootAndConfigAreIgnored", "/home/ann", "inst", "cfg", "/home/ann", "/home/ann/.local/share/beacon",
     "/home/ann/.config"},
};

INSTANTIATE_TEST_SUITE_P(Table, UserFolders, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Texts in the meter's OEM code page: conversions both ways, the letters a
// page lacks, characters no page can show, and the event names of a slot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/VelTSR32/TsrEventNames.h"
#include "drivers/serial/VelTSR32/TsrOemText.h"

namespace beacon::tessera {
namespace {

TEST(TsrOemTextTest, AnsiToTheOemPage)
{
    const struct {
        const char* ansi;
        uint32_t page;
        const char* oem; // null: 5/104
    } cases[] = {
        {"Plain 1,2", 437, "Plain 1,2"},
        {"\xC4\xF6\xFC\xDF", 437, "\x8E\x94\x81\xE1"}, // Äöüß
        {"\xC4\xF6\xFC\xDF", 850, "\x8E\x94\x81\xE1"},
        {"\xDAlt", 850, "\xE9lt"},  // Ú is in 850
        {"\xDAlt", 437, "Ult"},     // and loses its accent in 437
        {"\xE5", 850, "\x86"},      // å
        {"\x8A", 850, "S"},         // Š
        {"\xE9t\xE9", 932, "ete"},  // a page the driver carries no table for
        {"5 \x80", 850, nullptr},   // €
        {"\x99", 437, nullptr},     // ™
        {"\xC6", 932, nullptr},     // Æ has no plain letter
    };
    for (const auto& c : cases) {
        if (c.oem) {
            EXPECT_EQ(AnsiToOem(c.ansi, c.page), c.oem) << c.ansi << " " << c.page;
            continue;
        }
        try {
            AnsiToOem(c.ansi, c.page);
            ADD_FAILURE() << c.ansi << " converted";
        } catch (const serialdrv::ETesseraDLLException& e) {
            EXPECT_EQ(e.Number(), 104);
        }
    }
}

TEST(TsrOemTextTest, OemToAnsi)
{
    EXPECT_EQ(OemToAnsi("\x8E\x94\x81\xE1 ok", 850), "\xC4\xF6\xFC\xDF ok");
    EXPECT_EQ(OemToAnsi("\x9B", 850), "\xF8");  // ø
    EXPECT_EQ(OemToAnsi("\x9B", 437), "\xA2");  // ¢
    EXPECT_EQ(OemToAnsi("\xC4\xB3", 437), "??"); // box drawing
    EXPECT_EQ(OemToAnsi("\x9F", 437), "\x83");  // ƒ lies in 1252's own range
    EXPECT_EQ(OemToAnsi("a\x8E", 932), "a?");
}

TEST(TsrOemTextTest, UserLocaleChoosesThePage)
{
    const char* saved = std::getenv("LC_ALL");
    const std::string previous = saved ? saved : "";
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(UserOemCodePage(), 850u);
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    EXPECT_EQ(UserOemCodePage(), 437u);
    if (saved)
        ::setenv("LC_ALL", previous.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

TEST(TsrOemTextTest, EventSlotValues)
{
    const struct {
        int code;
        const char* languages;
        uint32_t page;
        std::optional<std::string> value;
    } cases[] = {
        {1, "21", 437, "1,Before Meal,Vor Mahlzeit"},
        {10, "17", 850, "10,Vor Fr\x81hst\x81" "ck,F\x94re frukost"},
        {8, "4", 850, "8,Unir \xE9lt Result"},
        {8, "4", 437, "8,Unir Ult Result"},
        {0, "3", 850, "0,Aucun \x90v\x82nement"},
        {44, "2", 437, "44,New Pump Tubing"},
        {7, "12", 437, std::nullopt},
        {16, "1", 437, std::nullopt},
        {45, "1", 437, std::nullopt},
        {-1, "1", 437, std::nullopt},
        {7, "9", 437, std::nullopt}, // no event: the languages are not looked at
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventSlotValue(c.code, c.languages, c.page), c.value) << c.code << " " << c.languages;
    EXPECT_THROW(EventSlotValue(1, "18", 437), serialdrv::ERangeError);
    EXPECT_THROW(EventSlotValue(1, "0", 437), serialdrv::ERangeError);
}

} // namespace
} // namespace beacon::tessera

// Cells of the comma-separated file: a quote inside a text is doubled, a
// bare cell that would split the row is quoted, numbers keep a decimal
// point under a German process locale, lines end in CR LF.
#include <gtest/gtest.h>

#include <clocale>

#include "importexport/server/CCsvLines.h"

using ImportExport::CCsvLines;

namespace {

struct CellCase {
    const char* text;
    const char* quoted;
    const char* bare;
};

const CellCase c_cells[] = {
    {"", "\"\"", ""},
    {"6.8", "\"6.8\"", "6.8"},
    {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
    {"6,8", "\"6,8\"", "\"6,8\""},
    {"M\u00fcller, Jr.", "\"M\u00fcller, Jr.\"", "\"M\u00fcller, Jr.\""},
    {"two\r\nlines", "\"two\r\nlines\"", "\"two\r\nlines\""},
};

TEST(CCsvLinesTest, CellsKeepTheRowsColumns)
{
    for (const auto& c : c_cells) {
        EXPECT_EQ(CCsvLines::Quoted(c.text), c.quoted) << c.text;
        EXPECT_EQ(CCsvLines::Bare(c.text), c.bare) << c.text;
    }
}

TEST(CCsvLinesTest, NumbersHaveADecimalPointUnderAGermanLocale)
{
    const std::string old = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(CCsvLines::Number(10.04, 1), "10.0");
    EXPECT_EQ(CCsvLines::Number(180.4, 0), "180");
    EXPECT_EQ(CCsvLines::Number(2.75, 1), "2.8");
    std::setlocale(LC_ALL, old.c_str());
}

TEST(CCsvLinesTest, LinesOfAnyLengthEndInCrLf)
{
    CCsvLines lines;
    const std::string longText(5000, 'x');
    lines.Line(longText);
    lines.Line("");
    EXPECT_EQ(lines.Text(), longText + "\r\n\r\n");
}

} // namespace

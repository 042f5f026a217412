#pragma once
// Texts between UTF-8 and one of the older program's code pages (437, 850,
// 1252 and the others its tables name), through the C library's converter.
// ASCII passes through unconverted, which is most of every table; code page
// 1252 is converted by table, with its unassigned bytes as Windows takes them.
#include <iconv.h>

#include <string>
#include <string_view>

namespace platform::legacydb {

class CodePageText {
public:
    explicit CodePageText(int codePage);
    ~CodePageText();
    CodePageText(const CodePageText&) = delete;
    CodePageText& operator=(const CodePageText&) = delete;

    // Whether the code page is one the converter knows.
    bool Known() const;

    // The table's bytes as UTF-8; a byte the code page leaves undefined, or
    // any byte beyond ASCII of a code page not known, becomes U+FFFD.
    std::string ToUtf8(std::string_view bytes);
    // The text in the code page; false when a character has no place there.
    bool FromUtf8(std::string_view text, std::string& bytes);

private:
    iconv_t toUtf8_;
    iconv_t fromUtf8_;
    bool windows1252_; // the common case, converted by table
};

} // namespace platform::legacydb

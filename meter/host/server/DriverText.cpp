/*
 * Moves text between BSTRs and fixed-size ANSI fields: reading stops at the first zero or the
 * field's end, while writing converts and checks the text first, so one that is too long or not
 * representable throws ENewConvError with the field untouched.
 */
#include "DriverText.h"

#include <cstring>
#include <string>

#include "ENewConvError.h"
#include "VelKjfFormat/AnsiText.h"

namespace velcom32 {

using platform::com::AllocBstr;
using platform::com::BstrToUtf8;

BSTR FieldToBstr(const char* field, std::size_t size)
{
    const std::size_t length = ::strnlen(field, size);
    return AllocBstr(VelKjfFormat::AnsiToUtf8(std::string_view(field, length)));
}

std::string BstrToAnsi(BSTR text, std::size_t maxChars)
{
    const std::string utf8 = BstrToUtf8(text);
    std::string ansi = VelKjfFormat::Utf8ToAnsi(utf8, utf8.size());
    // A round trip that changes the text means a character was replaced.
    if (ansi.size() > maxChars || VelKjfFormat::AnsiToUtf8(ansi) != utf8) {
        throw ENewConvError();
    }
    return ansi;
}

void BstrToField(BSTR text, char* field, std::size_t size)
{
    const std::string ansi = BstrToAnsi(text, size);
    std::memset(field, 0, size);
    // With size 4, "AB" is followed by two zeros, while "ABCD" fills the field and leaves no
    // terminator.
    std::memcpy(field, ansi.data(), ansi.size());
}

void BstrToFieldExactly(BSTR text, char* field, std::size_t size)
{
    if (BstrToAnsi(text, size).size() != size) {
        throw ENewConvError();
    }
    BstrToField(text, field, size);
}

} // namespace velcom32

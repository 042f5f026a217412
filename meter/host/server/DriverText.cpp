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

void BstrToField(BSTR text, char* field, std::size_t size)
{
    const std::string utf8 = BstrToUtf8(text);
    const std::string ansi = VelKjfFormat::Utf8ToAnsi(utf8, utf8.size());
    // A round trip that changes the text means a character was replaced.
    if (ansi.size() > size || VelKjfFormat::AnsiToUtf8(ansi) != utf8) {
        throw ENewConvError();
    }
    std::memset(field, 0, size);
    std::memcpy(field, ansi.data(), ansi.size());
}

} // namespace velcom32

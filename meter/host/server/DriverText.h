#pragma once
// Driver texts are Windows-1252 in fixed fields; callers see BSTRs. Texts the
// caller adds must fit their field whole: an over-long or unconvertible text
// is refused with ENewConvError ("Conversion error!!"), never cut.
#include <cstddef>
#include <string_view>

#include "platform/com/Bstr.h"

namespace velcom32 {

// A new BSTR of the field's text, up to its first zero byte or its end.
BSTR FieldToBstr(const char* field, std::size_t size);
inline BSTR TextToBstr(std::string_view ansi) { return FieldToBstr(ansi.data(), ansi.size()); }

// Fills the field with the text and zeros after it; throws ENewConvError when
// the text is longer than the field or has a character Windows-1252 lacks.
void BstrToField(BSTR text, char* field, std::size_t size);

} // namespace velcom32

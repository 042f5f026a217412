#pragma once
// Driver texts are Windows-1252 in fixed fields; callers see BSTRs. Texts the
// caller adds must fit their field whole: an over-long or unconvertible text
// is refused with ENewConvError ("Conversion error!!"), never cut.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/com/Bstr.h"

namespace velcom32 {

// A new BSTR of the field's text, up to its first zero byte or its end.
BSTR FieldToBstr(const char* field, std::size_t size);
inline BSTR TextToBstr(std::string_view ansi) { return FieldToBstr(ansi.data(), ansi.size()); }

// The text in Windows-1252; throws ENewConvError when it is longer than
// `maxChars` or has a character Windows-1252 lacks.
std::string BstrToAnsi(BSTR text, std::size_t maxChars);

// Fills the field with the text and zeros after it; throws ENewConvError when
// the text is longer than the field or has a character Windows-1252 lacks.
void BstrToField(BSTR text, char* field, std::size_t size);
// As BstrToField for a text that must fill the field exactly.
void BstrToFieldExactly(BSTR text, char* field, std::size_t size);

} // namespace velcom32

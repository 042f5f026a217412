#pragma once
// One field of a Paradox record as the table stores it, converted into the
// engine's value: shared by the reader of table files and the reader of the
// records a table's working copy keeps.
#include "platform/legacydb/FieldValue.h"
#include "platform/legacydb/ParadoxFile.h"

namespace platform::legacydb {

class CodePageText;

// Converts the field's stored bytes `v` (decrypted) into `cell` (when
// given), which is left as it is when the field is blank; `same` becomes false when the
// bytes are not what writing the value back gives (`textsReturn`: the code
// page converts every byte there and back). A memo whose text lies in the
// memo file is not converted here: false then.
bool ReadStoredField(const ParadoxField& field, const unsigned char* v, CodePageText& text, bool textsReturn,
                     FieldValue* cell, bool& same);

} // namespace platform::legacydb

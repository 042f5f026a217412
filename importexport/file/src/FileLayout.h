#pragma once
// Whether an open exchange file holds only the elements of its format: in
// the root the streams "Coding" and "Units" and the patient storages "1" to
// "n" without a gap, in each patient storage only the patient streams, every
// name at most once (names compared without regard to case). Anything else
// is a damaged name or a foreign element, and reading on would drop a patient
// or a section without a word; absent streams are allowed.
#include "platform/storage/StorageReader.h"

namespace VelKjfFile {

// The number of patient storages; throws FormatError E_IMX_FORMAT naming the
// first element that does not belong (E_IMX_ACCESS_DENIED for a patient
// storage that is held).
int CheckFileLayout(const platform::storage::StorageReader& root);

} // namespace VelKjfFile

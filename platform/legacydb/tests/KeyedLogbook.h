#pragma once
// A keyed logbook table for the tests of primary indexes and commits, and
// pxlib's independent reading of a table's blocks and of its index.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/legacydb/ParadoxFile.h"

namespace platform::legacydb::keyed {

// The key of the logbook: ID, Dat, Tim.
inline constexpr std::size_t kKeyBytes = 12;

// A logbook keyed on ID, date and time, with a memo and a name.
ParadoxTable Logbook(int blockKb, int version, std::uint32_t encryption);
// A day's date counted from 1990-01-01 in months of 28 days.
std::string DateOf(int day);
// The key bytes of an ID as the table stores a long: big-endian, sign flipped.
std::string LongKey(std::int32_t value);

// pxlib's own walk of the table's block chain: each block with its first
// key and record count, and every record's key, in file order; `numbers`
// (when given) receives the logbook's numbers (BG) but blanks, in file order.
std::vector<PrimaryIndexEntry> BlocksByPxlib(const std::string& table, std::vector<std::string>& keys,
                                             std::vector<double>* numbers = nullptr);
// pxlib's reading of the index file: its level-1 entries; then the index
// is given to the table, which pxlib accepts only when the key fields and
// the record count agree, and the records are read through it.
std::vector<PrimaryIndexEntry> IndexByPxlib(const std::string& index, const std::string& table,
                                            std::vector<std::string>& keysThroughIndex);
// Block numbers and counts of entries, for comparing.
std::string Describe(const std::vector<PrimaryIndexEntry>& entries);

} // namespace platform::legacydb::keyed

#pragma once
// A keyed table's records lie in the data blocks in the order of their key
// (the leading key fields), and its primary index X.PX lists the blocks:
// itself a Paradox file of type "primary index" whose records hold the key
// of a block's first record, the block's number and its record count. Where
// one index block does not hold them all, blocks of a level above list the
// blocks below in the same way, up to a single root block.
#include <cstddef>
#include <string>

#include "platform/legacydb/ParadoxFile.h"

namespace platform::legacydb {

// Whether `t` is a keyed table (one with a primary index).
bool Keyed(const ParadoxTable& t);
// The bytes of a record that its key fields take.
std::size_t KeyBytes(const ParadoxTable& t);

// Puts the records (each `recordSize` bytes, one after the other) in the
// order of their first `keyBytes` bytes, which sort as the key's values do.
// False (and the records as they were) when two records have one key.
bool SortRecordsByKey(std::string& records, std::size_t recordSize, std::size_t keyBytes);

// The primary index file of the keyed table `t` whose records (in key
// order, unprotected) fill its data blocks `perBlock` to a block. False,
// with `message`, when the key is too long for an index block to branch.
bool BuildPrimaryIndex(const ParadoxTable& t, const std::string& records, std::size_t recordSize, std::size_t perBlock,
                       std::string& index, std::string& message);

} // namespace platform::legacydb

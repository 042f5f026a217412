#pragma once
// A patient's unsaved rows of one measurement table: rows added (typed, or
// merged from a download or an import), stored rows edited or overwritten,
// and stored rows deleted. The patient object hands one such set to its own
// store of the table and to the download and import staging stores, so that
// every path that places a row sees the rows the others placed; the save
// writes the set, and only a committed save empties it.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace MetaPatient {

template <class Row>
struct CPendingRows {
    // Rows added, told apart by their values (a minute never holds two equal ones).
    std::vector<Row> added;
    // Stored rows edited, by key, and the same rows as they were loaded.
    std::map<std::int32_t, Row> changed;
    std::map<std::int32_t, Row> loaded;
    // Stored rows deleted, by key.
    std::set<std::int32_t> deleted;

    bool Empty() const { return added.empty() && changed.empty() && deleted.empty(); }
    void Clear()
    {
        added.clear();
        changed.clear();
        loaded.clear();
        deleted.clear();
    }
    // `before` (a stored row, or an added one) now holds `after`.
    void Edit(const Row& before, const Row& after)
    {
        const std::int32_t key = before.*Row::c_key;
        if (key != 0) {
            loaded.emplace(key, before); // the first edit keeps the row as loaded
            changed[key] = after;
        } else if (auto it = std::find(added.begin(), added.end(), before); it != added.end()) {
            *it = after;
        }
    }
    // `row` (a stored row, or an added one) is deleted.
    void Delete(const Row& row)
    {
        const std::int32_t key = row.*Row::c_key;
        if (key != 0) {
            loaded.emplace(key, row);
            changed.erase(key);
            deleted.insert(key);
        } else if (auto it = std::find(added.begin(), added.end(), row); it != added.end()) {
            added.erase(it);
        }
    }
};

} // namespace MetaPatient

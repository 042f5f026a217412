#pragma once
// The files the automatic import has taken, so that every file put into the
// watched folder is taken exactly once whatever its time stamp: for each its
// path, size, last-write time and status-change time (to the nanosecond),
// and whether it was passed over as damaged (told once, taken again only as
// a new copy). A file is new while no entry has its path, size and times, so
// a file changed after its import is new again, and so is another file put
// in its place with the same size and write time (a copy that keeps times:
// putting it there changes the status-change time, which no copy can set).
// The entries are kept in the machine's AutoImport key beside the time of
// the file imported last, as the multi-string value "ImportedFiles", one
// text per file: "<I|D> <size> <write s>.<ns> <change s>.<ns> <path>".
#include <cstdint>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

class AutoImportLedger {
public:
    // A file as the folder listing saw it.
    struct Seen {
        std::uint64_t size = 0;
        std::timespec time{};    // last write
        std::timespec changed{}; // last status change
        bool operator==(const Seen& other) const
        {
            return size == other.size && Same(time, other.time) && Same(changed, other.changed);
        }
        static bool Same(const std::timespec& a, const std::timespec& b)
        {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        }
    };
    struct Entry {
        Seen file;
        bool damaged = false;
    };

    static constexpr const char* kValueName = "ImportedFiles";

    // Reads the entries of the AutoImport key; false when the value is not
    // there yet (no run of this bookkeeping before). Unreadable entries are
    // left out. A registry failure other than a missing value is its code.
    bool Load(long& error);
    // Writes the entries to the hive file; ERROR_SUCCESS or the registry's
    // code (the entries are then not kept).
    long Save() const;

    // True when the file was taken (imported, or passed over as damaged)
    // with this size and time.
    bool Knows(const std::string& path, const Seen& file) const;
    void Take(const std::string& path, const Seen& file, bool damaged);
    // Forgets the files below `folder` that are not in `present` (taken from
    // the folder and gone from it since). Files of other folders are kept, so
    // that a folder watched again is not taken anew.
    void KeepOnly(const std::string& folder, const std::set<std::string>& present);
    bool Changed() const { return changed_; }

    static std::vector<std::string> Encode(const std::map<std::string, Entry>& entries);
    static std::map<std::string, Entry> Decode(const std::vector<std::string>& texts);

private:
    std::map<std::string, Entry> entries_;
    bool changed_ = false;
};

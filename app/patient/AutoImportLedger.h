#pragma once
// The files the automatic import has taken, so that every file put into the
// watched folder is taken exactly once whatever its time stamp or place: a
// file is known by what it holds (size, last-write time and a digest of its
// bytes), wherever it lies below the folder, so a change of its permissions
// or access time, a second link to it or a move into a subfolder takes
// nothing in again, while a file whose bytes changed is new. Each entry
// also keeps the path it was seen at and its status-change time: a file
// found there unchanged in every way is known without reading it again.
// Whether a file was passed over as damaged is kept too (told once, taken
// again only as a new copy).
// The entries are kept in the machine's AutoImport key beside the time of
// the file imported last, as the multi-string value "ImportedFiles", one
// text per path: "<i|d> <size> <write s>.<ns> <change s>.<ns> <digest> <path>".
// Texts of the older form "<I|D> <size> <write s>.<ns> <change s>.<ns> <path>"
// (no digest) are still read: such an entry knows the file at its path
// with the same size and times, as it did, and takes its digest then.
#include <cstdint>
#include <ctime>
#include <functional>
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
        std::string digest; // "" for an entry of the older form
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

    // True when the file was taken (imported, or passed over as damaged):
    // seen at this path with the same size and times, or holding the bytes of
    // a file taken anywhere (same size, write time and digest). `digest`
    // gives the file's digest; it is asked only when a file of that size and
    // write time was taken, or to complete an entry of the older form. A file
    // known by its bytes gets the entry of its path, so the next run knows it
    // without reading it.
    bool Knows(const std::string& path, const Seen& file, const std::function<std::string()>& digest);
    // Records the file at `path` as taken; `digest` "" when it could not be read.
    void Take(const std::string& path, const Seen& file, bool damaged, const std::string& digest = {});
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

#pragma once
// The files the automatic import has gone through, so that every patient of
// every file put into the watched folder is offered until it is taken or
// passed over for good, and never again after that, whatever the file's
// time stamp, name or place.
//
// Bytes: a file is known by a digest of what it holds. For each digest taken
// the record keeps its size and how far its patients went: all of them
// settled, the file damaged (told once, passed over until other bytes come),
// or a state per patient: taken, skipped or passed over for good, damaged,
// not yet gone through, or failed (with a short digest of the failure told,
// so that a failure is told once, and again only when it is another one).
// Bytes once taken are never forgotten: a copy written anywhere at any time
// is known, and an entry costs a line.
//
// Paths: each path a file of known bytes was seen at keeps the size, the
// write and status-change times and the digest, so that a file found there
// unchanged in every way is known without reading it again. Path entries
// are not forgotten either: a folder a listing did not show (a share away
// for a run) may come back.
//
// Both are kept in the machine's AutoImport key beside the time of the file
// imported last, as the multi-string value "ImportedFiles":
//   "<i|d> <size> <write s>.<ns> <change s>.<ns> <digest> <path>"  a path
//   "b <size> <digest> <i|d|states>"                               bytes
// where states are the patients' in order, comma separated: t taken, s
// passed over, d damaged, o open, f<8 hex> failed, g being taken (written
// before the patient's data go in and replaced by t once they are in, so
// that an import that ended between the two never takes them again). Texts of the older form
// "<I|D> <size> <write s>.<ns> <change s>.<ns> <path>" (no digest) are still
// read: such an entry knows the file at its path with the same size and
// times as taken, and takes its digest then. A path text with a digest and
// no bytes text (written before bytes texts were kept) counts its bytes as
// taken, or damaged.
//
// The record is shared by every import of the installation (other
// processes, other imports of this one): each change is one step under a
// lock beside the machine's hive file that reads the record as kept now,
// changes only what the step is about and writes it back (Update). Texts
// that cannot be read are kept as they are until the import has told them
// (DropUnreadable).
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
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
    // The states of one patient of a file.
    static constexpr char kTaken = 't';
    static constexpr char kPassed = 's';
    static constexpr char kDamaged = 'd';
    static constexpr char kOpen = 'o';
    static constexpr char kFailed = 'f';
    static constexpr char kTaking = 'g';
    // How far the patients of one file's bytes went.
    struct Bytes {
        std::uint64_t size = 0;
        bool damaged = false;
        std::vector<std::string> patients; // empty: every patient settled
        // No patient is left to offer.
        bool Done() const;
    };

    static constexpr const char* kValueName = "ImportedFiles";

    // Reads the record of the AutoImport key; false when the value is not
    // there yet (no run of this bookkeeping before). Texts that cannot be
    // read are kept aside (Unreadable). A registry failure other than a
    // missing value is its code.
    bool Load(long& error);
    // Writes the record to the hive file; ERROR_SUCCESS or the registry's
    // code (the record is then not kept).
    long Save() const;

    // One step on the record as kept now: under the installation's lock the
    // record is read again, `change` changes it, and it is written when it
    // changed (or was touched). A record that cannot be read (a value of
    // another type) is left alone and its code returned, unless `remake`,
    // when `change` gets it empty (Kept() false, LoadError() the code).
    // ERROR_SUCCESS, or the code of the lock, the read or the write; the
    // record in memory is then what was read, without the change.
    long Update(const std::function<void(AutoImportLedger&)>& change, bool remake = false);
    // Has the step show that the record can be written even when it is
    // unchanged (the hive file is not rewritten with what it holds): a small
    // file beside it is written the way the hive file is.
    void Touch() { touched_ = changed_ = true; }
    // Of the last read: whether the record was there, and why it could not be read.
    bool Kept() const { return kept_; }
    long LoadError() const { return loadError_; }
    // The texts of the record that could not be read; dropped from the
    // record, as is a value that could not be read at all, at its next
    // write by DropUnreadable.
    const std::vector<std::string>& Unreadable() const { return unreadable_; }
    void DropUnreadable();
    // Where the record (or another value of its key) is kept: the hive
    // file, value and key, for messages.
    static std::string Where(const char* value = kValueName);
    // The lock file of the steps on the record.
    static std::string LockPath();

    // What the record knows of the bytes of the file seen at `path`: null
    // when they were never gone through. `digest` gives the file's digest
    // ("" when it cannot be read); it is asked only when no entry of the
    // path knows the file unchanged and bytes of its size were gone through,
    // or to complete an entry of the older form. The digest found goes to
    // `found` ("" when none was needed or it could not be read). A file
    // known by its bytes gets the entry of its path, so the next run knows
    // it without reading it.
    const Bytes* Find(const std::string& path, const Seen& file, const std::function<std::string()>& digest,
                      std::string& found);
    // Records the bytes `digest` at `path` as gone through as far as
    // `bytes` says; `digest` "" when the file could not be read (taken at its
    // path only). A patient the record already has taken, passed over,
    // damaged or being taken (by another import meanwhile) stays so.
    void Record(const std::string& path, const Seen& file, const std::string& digest, Bytes bytes);
    // Records a file as taken whole, or passed over as damaged.
    void Take(const std::string& path, const Seen& file, bool damaged, const std::string& digest = {});
    // Sets the state of patient `number` (from 1) of the bytes `digest`; a
    // patient settled or being taken is never made open again.
    void SetPatient(const std::string& digest, std::size_t number, const std::string& state);
    // Marks patient `number` of the `count` patients of the bytes `digest`
    // (of `size` bytes) as being taken, before its data go in. False, with
    // the record unchanged, when the record already has it settled or being
    // taken: another import went through it since this one read the record.
    // Its state as kept goes to `state`.
    bool Claim(const std::string& digest, std::uint64_t size, std::size_t count, std::size_t number,
               std::string& state);
    // Gives patient `number`, marked as being taken by this import, the
    // state `state` (its data did not go in).
    void Release(const std::string& digest, std::size_t number, const std::string& state);
    bool Changed() const { return changed_; }

    // Texts of their kind that cannot be read go to `unreadable` when given
    // (a text of neither kind goes there from Decode).
    static std::vector<std::string> Encode(const std::map<std::string, Entry>& entries);
    static std::map<std::string, Entry> Decode(const std::vector<std::string>& texts,
                                               std::vector<std::string>* unreadable = nullptr);
    static std::vector<std::string> EncodeBytes(const std::map<std::string, Bytes>& bytes);
    static std::map<std::string, Bytes> DecodeBytes(const std::vector<std::string>& texts,
                                                    std::vector<std::string>* unreadable = nullptr);

private:
    std::map<std::string, Entry> entries_;
    std::map<std::string, Bytes> bytes_;
    std::vector<std::string> unreadable_;
    bool changed_ = false;
    bool touched_ = false;
    bool kept_ = false;
    long loadError_ = 0;
};

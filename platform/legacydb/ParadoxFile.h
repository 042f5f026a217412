#pragma once
// The older program's Paradox tables as files: a table X.DB (header, field
// descriptors, a chain of data blocks) with its memo file X.MB beside it
// and, for a keyed table, its primary index X.PX (its records kept in key
// order).
// Reading checks every size, offset and block link against the file before
// it is used, so a cut or altered file is refused and never read past its
// end; writing makes complete new files under temporary names, flushed to
// disk, which Publish then renames over the old ones.
//
// Values are the engine's: whole numbers, floating numbers, UTF-8 texts,
// dates "YYYY-MM-DD", times "HH:MM:SS", blank as monostate. Texts are
// converted between UTF-8 and the table's code page (from its header).
// A stored value the engine does not write makes only its own field
// unreadable, not the table: it is read as a text that shows it in its
// field's notation (a day before the year 100 or after 9999 as its date
// with the year it has, "0050-03-01", "10000-01-01"; a time outside the
// day as its hours, "24:00:00", "-00:00:01"; a number field that holds no
// number as "NaN"), and writing such a row back is refused
// (kErrInvalidValue).
#include "platform/legacydb/FieldValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::legacydb {

enum class ParadoxType : std::uint8_t {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Time = 0x14,
    AutoIncrement = 0x16,
};

struct ParadoxField {
    std::string name;
    ParadoxType type = ParadoxType::Long;
    int size = 4; // bytes in the record (alpha: characters; memo: leader + 10)
};

struct ParadoxTable {
    std::vector<ParadoxField> fields;
    int keyFields = 0;            // leading fields that form the primary key
    int fileType = 2;             // 0 keyed, 2 without key
    int version = 12;             // the header's version byte (3 to 12)
    int blockKb = 4;              // data block size in KiB
    int codePage = 1252;          // the DOS/Windows code page of the texts
    std::uint32_t encryption = 0; // the protection word; 0 when not protected
    std::int32_t autoIncrement = 0;
    // The header as read (empty for a new table): writing the table back
    // keeps every byte of it that the values above do not give, such as
    // its sort order and its table name.
    std::string header;
    std::vector<Row> rows;
};

// A field of the given type with its usual size (alpha and memo take `size`).
ParadoxField MakeField(std::string name, ParadoxType type, int size = 0);

// Whether a field of `type` gives `value` back as it is once it is written:
// blank; a text for an alpha field (not empty, without a zero character), a
// memo (not empty) or a date; a time with its seconds ("HH:MM:SS"); a whole
// number for a whole-number field, 0 or 1 for a logical; a finite floating
// number for a number field, a zero without sign. Keys of values so given
// are equal exactly when their stored bytes are (a code page gives each
// character it holds a byte of its own).
bool ReadBackAsGiven(ParadoxType type, const FieldValue& value);

// Reads the table `path` (and its memo file when it has memo fields).
// kOk, or kErrStatement with `message` "file is not a database" (a file
// shorter than its header's blocks is refused so; bytes after them are
// left unread; one too large for the memory at hand is refused too).
int ReadParadoxTable(const std::string& path, ParadoxTable& table, std::string& message);

// Takes a row read; a code other than kOk ends the reading with that code.
// The row may be changed or moved away.
using RowSink = std::function<int(Row&)>;

// The leading records of a table as they were read (decrypted, one after
// the other), as far as each of them is, byte for byte, what writing its
// values back gives; a write-back takes these as they are instead of
// converting the same values again.
struct ParadoxRecords {
    std::string bytes;
    std::size_t count = 0;
};

// Reads a table row by row, so that it need not be held as rows at all.
class ParadoxReader {
public:
    ParadoxReader();
    ~ParadoxReader();
    ParadoxReader(const ParadoxReader&) = delete;
    ParadoxReader& operator=(const ParadoxReader&) = delete;

    // Reads the file `path` and checks its header and block chain (codes as
    // ReadParadoxTable). The memo file read is `memo` when given (a
    // replacement's temporary one), else the one beside `path`.
    int Open(const std::string& path, std::string& message, const std::string& memo = {});
    // The open table's description, without rows.
    const ParadoxTable& Shape() const;
    // The records the open table's header counts.
    std::size_t RecordCount() const;
    // Converts the rows in file order and hands each to `take` (codes as
    // ReadParadoxTable). `records` (when given) receives the leading records
    // that write back unchanged; without `convertKept` those records stand
    // for their rows: they are neither converted nor handed to `take`, only
    // the rows after them are.
    int ReadRows(const RowSink& take, std::string& message, ParadoxRecords* records = nullptr,
                 bool convertKept = true);

    struct State;

private:
    std::unique_ptr<State> state_;
};
// Checks header, block chain and record count without converting a value,
// and the memo texts the records point at (a table with memo fields is read
// for that); kErrNotSupported for a whole table with a field of a type not
// read here.
// `damage` (when given) receives what was found wrong, with the file's name.
int CheckParadoxTable(const std::string& path, std::string& message, std::string* damage = nullptr);

// One data block of a keyed table as its primary index X.PX lists it: the
// key fields' bytes of its first record (as the table stores them), its
// number and its record count.
struct PrimaryIndexEntry {
    std::string key;
    unsigned block = 0;
    unsigned records = 0;
};
// Reads the primary index beside the table `path`: the data blocks in key
// order, after checking its header, block links and every level of its tree
// against each other. kErrNoSuchTable without an index file; kErrStatement
// with "file is not a database" when damaged (`damage` tells what).
int ReadPrimaryIndex(const std::string& path, std::vector<PrimaryIndexEntry>& entries, std::string& message,
                     std::string* damage = nullptr);

// Whether new files are flushed to disk before they replace the old ones
// (tables of the older program always; a test's fixture needs no guard
// against power loss).
enum class Flush { ToDisk, No };

// Files written beside their final names, ready to be renamed over them.
struct PreparedFiles {
    std::vector<std::pair<std::string, std::string>> renames; // temporary -> final
    Flush flush = Flush::ToDisk;
};
// Builds a table's new files row by row, so that a table need not be held
// as rows and as bytes at once. `shape` gives the fields and the header's
// values (its rows are not taken); a blank autoincrement field gets the
// next number. Its keys are sorted by their bytes: a keyed table whose
// header gives a text key another sort order is refused (kErrNotSupported),
// as is a shape with two fields of one name (kErrStatement).
class ParadoxWriter {
public:
    explicit ParadoxWriter(const ParadoxTable& shape);
    ~ParadoxWriter();
    ParadoxWriter(const ParadoxWriter&) = delete;
    ParadoxWriter& operator=(const ParadoxWriter&) = delete;

    // Encodes one row, fields in the shape's order (missing ones blank):
    // kErrInvalidValue when a value does not fit its field (the row is not
    // taken), kErrStatement when the shape cannot be written.
    int Add(const Row& row, std::string& message);
    // Takes the first `count` of a reader's `records` of a table of this
    // shape as they are; kErrStatement when there are not that many. The
    // records' bytes are moved into the writer (not copied) when they are
    // its first; `records` is left empty either way.
    int AddRecords(ParadoxRecords&& records, std::size_t count, std::string& message);
    // Encodes `row` (fields in the shape's order) onto the end of `records`
    // when every value fits and the record is what writing the row gives
    // every time (no number drawn, no text put in the memo file); false,
    // with `records` as it was, otherwise. The writer's own records and
    // numbers are not touched.
    bool AppendRecord(const Row& row, ParadoxRecords& records);
    // The value field `field` of the shape gives back once `value` is
    // written there, into `stored`, when that is not `value` as it is (see
    // ReadBackAsGiven): a time without seconds gets them, a logical becomes
    // 0 or 1, an alpha text ends before its first zero character, an empty
    // text is blank, a zero loses its sign, a number given for a field of
    // another kind becomes that kind. False, with `stored` untouched, when
    // `value` comes back as it is or the field does not take it (writing it
    // is refused).
    bool StoredValue(std::size_t field, const FieldValue& value, FieldValue& stored);
    // Makes room for `rows` records at once (a hint; Add grows as needed).
    void Reserve(std::size_t rows);
    // Writes the files for `path` under temporary names.
    int Prepare(const std::string& path, PreparedFiles& files, std::string& message, Flush flush = Flush::ToDisk);
    // The records taken so far, in the order taken, as far as writing the
    // same rows again gives the same bytes: a row given the next number, or
    // a text put in the memo file, ends them; none of a keyed table (its
    // records may go in key order). Leaves the writer without records.
    ParadoxRecords TakeRecords();
    // After Prepare: the records as the table file holds them (a keyed
    // table's in key order) into `records`, when writing the same rows
    // again gives every one of them; false, with none taken, otherwise.
    // Leaves the writer without records.
    bool TakeFileRecords(ParadoxRecords& records);

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Writes `table` as new files for `path` under temporary names, flushed.
// kErrInvalidValue when a value does not fit its field (a text its code page
// cannot hold, a date that does not parse, a number out of range); other
// failures kErrStatement. Nothing is left behind on failure.
int PrepareParadoxTable(const std::string& path, const ParadoxTable& table, PreparedFiles& files, std::string& message,
                        Flush flush = Flush::ToDisk);
// Renames the prepared files over the old ones, all or nothing across a
// crash: flushed files are first named in a commit record in the table's
// folder, which a later writer finishes (RecoverParadoxCommits). A move the
// process's file fault (platform/sys) refuses fails them all first.
int PublishParadoxFiles(const PreparedFiles& files, std::string& message);
// Removes prepared files that will not be published (kept while a commit
// record names them, for its completion).
void DiscardParadoxFiles(const PreparedFiles& files);
// Finishes the replacements of tables in `folder` and its database folders
// that processes which ended left unfinished: one whose commit record was
// written is completed; temporary files without one are removed, the old
// files kept. A record it cannot follow stays with every file it may name,
// and nothing is removed; nothing reached through a link is touched.
void RecoverParadoxCommits(const std::string& folder);

// The steps of a replacement, at which a test may end the process.
enum class CommitStep { FilesWritten, RecordWritten, FileRenamed };
using CommitStepHook = std::function<void(CommitStep step)>;
// Sets the step hook for the whole process; an empty one removes it.
void SetCommitStepHook(CommitStepHook hook);
// Prepare and publish in one step.
int WriteParadoxTable(const std::string& path, const ParadoxTable& table, std::string& message,
                      Flush flush = Flush::ToDisk);

// The protection word of a table password, as the header stores it.
std::uint32_t ParadoxPasswordWord(const std::string& password);

} // namespace platform::legacydb

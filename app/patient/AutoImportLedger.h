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
// Patients: the data of each patient settled (taken, passed over,
// damaged), known by what its own storage holds (PatientDigest.h) rather
// than by the file it came in, so that a patient copied unchanged into
// another file is not merged again. Data taken count as taken while the
// database notes their merge: a restore of a database from before it gives
// them back to the import (Forget), and the patients of the files that
// brought them are offered again (Reopen): those listed at that start at
// once, those whose file was away (a share or stick not mounted, a file
// moved aside) when it turns up, however many starts later (LookAgain).
//
// The record is a journal of its own beside the machine's hive file
// (JournalPath), one text a line after a first line naming the journal and
// its generation (AutoImportJournal.h):
//   "<i|d> <size> <write s>.<ns> <change s>.<ns> <digest> <path>"  a path
//   "b <size> <digest> <i|d|states>"                               bytes
//   "p <t|s|d> <digest>"                                           a patient
//   "c <owner|-> <digest>"                           a patient's data claimed
//   "c - <owner><tag>"                          the owner is an import by hand
//   "c - <version><tag>"            the notes' version the data taken were found in
//   "c - <head><tag>"           bytes to look at again; data forgotten (LedgerTexts.h)
// where states are the patients' in order, comma separated: t taken, s
// passed over, d damaged, o open, f<8 hex> failed, g<owner> being taken
// (written before the patient's data go in and replaced by t once they are
// in, so that an import that ended between the two never takes them again;
// the owner is the ClaimOwner token of the import, none in marks of the
// older form). A later line of a path or digest replaces the earlier ones.
// Texts of the older form "<I|D> <size> <write s>.<ns> <change s>.<ns>
// <path>" (no digest) are still read: such an entry knows the file at its
// path with the same size and times as taken, and takes its digest then. A
// path text with a digest and no bytes text counts its bytes as taken, or
// damaged. A claim text names the data of a patient being taken (her data's
// digest, as a patient text names them) and the import taking them, in
// whatever file they come: made with the mark of her file's patient, ended
// by the patient text that settles her data or by a claim text without
// owner ("-") that gives them back.
//
// Which claims are an import by hand's is told by naming their owner as one
// (an import is of one kind, by hand or automatic, for its whole life),
// before its claims, in a claim given back on a digest that is the owner's
// token followed by a tag of 48 hex digits (LedgerTexts.h): earlier versions
// read it as a give-back of data no one claims, and read the record whole
// and as this version reads it. The version of the database's notes that
// the data taken were checked against is told the same way, after the
// patient texts it covers: a patient text of data taken read after it
// (written by any version) makes it unknown. So are the bytes to look at
// again, after the bytes texts: a bytes text read after it ends it; and
// the data forgotten, kept while some bytes are to be looked at again. Claim texts "h <owner> <digest>", the form
// one version gave a claim by hand and which earlier ones take as damaged,
// are still read; a journal holding one is written anew at its next write.
//
// Installations whose record was kept in the machine's AutoImport key (the
// multi-string values "ImportedFiles", the texts above without patients,
// and "ImportedPatients", "<t|s|d> <digest>") have it taken up once into the
// journal; "ImportedFiles" then holds one text naming the journal, which
// programs that do not know the journal cannot read, so they count the files
// up to the time of the file imported last as taken rather than take a
// stale record as whole. "ImportedPatients" is left as it was: such programs
// only add to it.
//
// The record is shared by every import of the installation (other
// processes, other imports of this one): each change is one step under a
// lock beside the journal that reads only what other steps appended since
// this object last read (the whole journal when it is not the one read),
// changes what the step is about and appends the lines of what changed,
// flushed to disk before anything depends on them (Update, FlushLater). A
// line counts only when it was written whole; a step's lines go in an
// order in which each first part of them holds on its own, so that a step
// whose append did not end counts as far as its whole lines go. A journal
// grown well past what it records is written anew whole. Whole texts that
// cannot be read (edited) are kept as they are until the import has told
// them (DropUnreadable); what they may still name is read from them
// (NamedDigests).
#include "app/patient/AutoImportJournal.h"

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
    static constexpr const char* kPatientsValueName = "ImportedPatients";
    // The first words of the journal (AutoImportJournal.h).
    static constexpr const char* kJournalHead = AutoImportJournal::kHead;

    // Reads the whole record; false when there is none yet (no run of this
    // bookkeeping before), or it cannot be read: LoadError() then says why
    // (a journal that is a link or no file, emptied, lost since the record
    // was taken up, a value of the older record of another type). Texts
    // that cannot be read are kept aside (Unreadable).
    bool Load(long& error);
    // Writes the whole record anew (with the texts that could not be read),
    // under the lock of the steps;
    // ERROR_SUCCESS or the code of the failure (the record is then as it was).
    long Save();

    // One step on the record as kept now: under the installation's lock
    // what other steps appended since is read, `change` changes the record,
    // and what it changed is appended when it changed (or was touched). A
    // record that cannot be read is left alone and its code returned,
    // unless `remake`, when `change` gets it empty (Kept() false,
    // LoadError() the code) and it is written anew whole, a folder at the
    // journal's name moved aside first (SetAside).
    // ERROR_SUCCESS, or the code of the lock, the read or the write; the
    // record in memory is then what was read, without the change.
    long Update(const std::function<void(AutoImportLedger&)>& change, bool remake = false);
    // The file the last step failed at: the journal, its lock, or the
    // probe beside it.
    const std::string& FailedAt() const { return failedAt_; }
    // Where the last step that made the record anew moved a folder that
    // stood at the journal's name; "" when there was none.
    const std::string& SetAside() const { return setAside_; }
    // How long a step waits for another's lock before it gives up with
    // ERROR_LOCK_VIOLATION (negative: the bound every lock file has,
    // ExclusiveFileLock::DefaultWaitMs).
    static void SetLockWait(int milliseconds);
    // Lets the step's lines reach the disk with the next step's that is
    // flushed, rather than now. For what follows something done (a patient
    // settled after its data went in): were it lost with the machine, the
    // mark made before (flushed) stays, and that patient is passed over as
    // one an import ended while taking, never merged twice.
    void FlushLater() { flushLater_ = true; }
    // Has the step show that the record can be written even when it is
    // unchanged: a small file beside it is written the way the journal is
    // written anew.
    void Touch() { touched_ = changed_ = true; }
    // Of the last read: whether the record was there, and why it could not be read.
    bool Kept() const { return kept_; }
    // Whether the record knows any file's bytes (an import by hand records
    // only patients' data, never files).
    bool KnowsFiles() const { return !entries_.empty() || !bytes_.empty(); }
    long LoadError() const { return loadError_; }
    // The texts of the record that could not be read; dropped from the
    // record, as is a record that could not be read at all, at its next
    // write by DropUnreadable.
    const std::vector<std::string>& Unreadable() const { return unreadable_; }
    void DropUnreadable();
    // The digests that texts which cannot be read may still name: each word
    // of 64 hex digits in either case, blanks aside.
    std::vector<std::string> NamedDigests() const;
    // Whether a mark of the record, or a text that could not be read, names
    // the claim owner `token`: its file is the proof that it ended.
    bool NamesOwner(const std::string& token) const;
    // Where the record is kept, for messages.
    static std::string Where();
    // The journal, and the lock file of the steps on it.
    static std::string JournalPath();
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
    // A mark of being taken is replaced only for its owner `owner` (an
    // import that proved the mark's owner ended passes that owner).
    void SetPatient(const std::string& digest, std::size_t number, const std::string& state,
                    const std::string& owner = {});
    // Marks patient `number` of the `count` patients of the bytes `digest`
    // (of `size` bytes) as being taken, before its data go in. False, with
    // the record unchanged, when the record already has it settled or being
    // taken: another import went through it since this one read the record.
    // Its state as kept goes to `state`.
    // The mark names `owner`.
    // With `data` (the digest of the patient's own data), her data are
    // claimed too, in every file: false, with `state` the other's mark
    // (g<owner>), while another import claims them; false, with their state,
    // when they are settled.
    bool Claim(const std::string& digest, std::uint64_t size, std::size_t count, std::size_t number,
               std::string& state, const std::string& owner = {}, const std::string& data = {});
    // The import that claims a patient's data; "" when none does.
    std::string DataClaim(const std::string& data) const;
    // Claims a patient's data for `owner`, an import by hand, alone, with no
    // mark in a file (the record need not know the file): false, with the
    // other's token in `other`, while another import claims them. Data
    // settled before are claimed by no one (no automatic import merges them
    // again): true, with nothing written.
    bool ClaimData(const std::string& data, const std::string& owner, std::string& other);
    // Whether the claim on a patient's data, or the last one before her
    // data were settled, is an import by hand's (as far as this record
    // read it: a journal written anew keeps only live claims, and one
    // written anew by an earlier version none).
    bool ClaimedByHand(const std::string& data) const { return handClaims_.count(data) != 0; }
    // Gives a patient's data claimed by `owner` back: offered again.
    void ReleaseData(const std::string& data, const std::string& owner);
    // Gives patient `number`, marked as being taken by `owner`, the state
    // `state` (its data did not go in).
    void Release(const std::string& digest, std::size_t number, const std::string& state,
                 const std::string& owner = {});
    // The state a patient of these data was settled with; 0 when none.
    char FindPatient(const std::string& digest) const;
    // Records the patient's data as settled (taken, passed over, damaged);
    // the state first recorded stays.
    void SettlePatient(const std::string& digest, char state);
    // Forgets the data settled as taken that `noted` (the database's notes
    // of the data merged) does not name: the database was put back to a
    // time before their merge, by a restore. What counts as taken is what
    // the database holds: they are offered again wherever they come. Data
    // passed over or damaged stay so. The record is then written anew
    // whole; the data forgotten are returned, and kept (as the heads of
    // their digests) while bytes are to be looked at again.
    std::set<std::string> Forget(const std::set<std::string>& unnoted);
    // The data settled as taken, in order, each given to `each`.
    void ForEachTaken(const std::function<void(const std::string&)>& each) const;
    // Opens again each patient of the bytes `digest` taken with data
    // forgotten (at this start or at one whose listing did not show these
    // bytes) and not settled since; `data` are the digests of the file's
    // patients, in order (empty: the file could not be read now, and false
    // is returned). Bytes to look at again are looked at by it.
    bool Reopen(const std::string& digest, const std::vector<std::string>& data);
    // Whether the bytes `digest` are to be looked at again (Reopen) when
    // their file is listed: their file was away at a start that forgot data.
    bool LookAgain(const std::string& digest) const;
    // After data were forgotten: every bytes of taken patients but those in
    // `listed` (the files the listing showed) is to be looked at again once
    // its file turns up, so that the data forgotten are offered whenever it does.
    void LookAgainAtAllBut(const std::set<std::string>& listed);
    // The version of the database's notes of merged data (32 lower-case hex
    // digits) among which every patient's data the record holds as taken
    // were last found (ForgetUnnoted with each asked about); "" when none.
    // Data settled as taken since, by any import, make it "" again: a
    // database holding that version still notes all of them.
    const std::string& NotesChecked() const { return notesChecked_; }
    // Records `version` as checked (not for a version of another form).
    void SetNotesChecked(const std::string& version);
    bool Changed() const { return changed_; }

    // Texts of their kind that cannot be read go to `unreadable` when given
    // (a text of neither kind goes there from Decode).
    static std::vector<std::string> Encode(const std::map<std::string, Entry>& entries);
    static std::map<std::string, Entry> Decode(const std::vector<std::string>& texts,
                                               std::vector<std::string>* unreadable = nullptr);
    static std::vector<std::string> EncodeBytes(const std::map<std::string, Bytes>& bytes);
    static std::map<std::string, Bytes> DecodeBytes(const std::vector<std::string>& texts,
                                                    std::vector<std::string>* unreadable = nullptr);

    // Whether a state is a mark of being taken (its owner follows the letter).
    static bool IsClaim(const std::string& state) { return !state.empty() && state[0] == kTaking; }

private:
    void Clear();
    // Reads one text into the record; false when it cannot be read.
    bool ReadText(const std::string& text);
    // The record as the journal holds it now: what was appended since the
    // last read, or the whole journal; the take-up of the older record when
    // there is no journal yet.
    void Refresh();
    void LoadFromHive();
    // Writes what changed: appended, or the whole journal when it is new,
    // was read in part only, or has grown well past what it records.
    long Write();
    // The texts to write: the whole record, or what changed.
    std::vector<std::string> Lines(bool whole) const;
    // What writers of the record's files ended midway left; under the lock.
    static void RemoveLeftovers();
    // Moves a folder found at the journal's name aside (SetAside); the code
    // of the failure, with the journal as FailedAt.
    long SetFolderAside();
    void MarkPath(const std::string& path);
    void MarkBytes(const std::string& digest);

    std::map<std::string, Entry> entries_;
    std::map<std::string, Bytes> bytes_;
    std::map<std::string, char> patients_;
    std::map<std::string, std::string> claims_; // a patient's data → the owner taking them
    std::set<std::string> handClaims_;          // data whose claim is, or last was, by hand
    std::set<std::string> handOwners_;          // owners named as imports by hand
    std::string notesChecked_;                  // NotesChecked
    std::set<std::string> lookAgain_;           // heads of the bytes' digests to look at again
    std::set<std::string> forgotten_;           // heads of the data's digests forgotten
    bool notesCheckedChanged_ = false;          // to be appended
    std::vector<std::string> unreadable_;
    // Changed since the last write, to be appended.
    std::vector<std::string> changedPaths_, changedBytes_, changedPatients_, changedClaims_;
    std::string failedAt_;
    std::string setAside_;
    bool rewrite_ = false;  // the next write writes the whole journal
    bool flushLater_ = false;
    bool fromHive_ = false; // the record was taken up from the older one
    bool changed_ = false;
    bool touched_ = false;
    bool kept_ = false;
    long loadError_ = 0;
    AutoImportJournal journal_; // as last read
};

#pragma once
// Replacing the files of the tables of one transaction (each table's file,
// memo file and primary index) all or nothing across a crash. The writers
// of a folder's tables (the data folder with its database folders: its
// home) take one lock, the folder's own, for their whole transaction. The
// new files are written and flushed under temporary names of their own
// (no two commits share one); then one commit record in the home, naming
// each temporary file and the file it replaces for every table of the
// transaction, is written whole, flushed and renamed into place: from that
// moment the transaction counts as done. The renames follow (each table's
// file after its memo file and index) and the record is removed. Whoever
// takes the writers' lock next finishes a record left behind before any
// table is read or written: nobody commits a table an unfinished record
// names, and the renames it left are made under the lock. Temporary files
// without a record are removed, the old files staying as they were.
// Readers change nothing: they read a recorded transaction's files where
// they still lie. A record that is not a regular file of a record's size
// is damage, told in the message of every read and write; so is a record
// this engine cannot follow, or one naming anything but regular files in
// real folders below the home (a link is never followed): it stays with
// every file it names until it is put right by hand. A folder left
// mid-commit by the earlier form of the record (one per table) is finished
// by the next writer, and read by nobody until then.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/legacydb/ParadoxFile.h"

namespace platform::legacydb {

using Renames = std::vector<std::pair<std::string, std::string>>; // temporary -> final

// The temporary name of a new file for `final`, one no other commit of
// this or another process uses: "<final>.new<process>_<number>".
std::string TemporaryFileName(const std::string& final);

// Takes the writers' lock of `home` into `lockFd` (kept until it is
// closed), waiting until `deadline`; then finishes the transaction an
// earlier writer recorded and left. kErrLocked when the deadline passes or
// the recorded transaction cannot be finished, kErrStatement when the
// record is damaged (the message names it).
int LockWriters(const std::string& home, std::chrono::steady_clock::time_point deadline, int& lockFd,
                std::string& message);

// Lets go of the writers' lock taken by LockWriters.
void UnlockWriters(int lockFd);

// Renames each temporary file over its final one as described above, for
// a writer holding the lock of `home`, under which every final file lies
// (with Flush::No, for fixtures, simply renamed). kErrStatement with
// `message` when the replacement could not be made: it is then not begun.
// Once its record is written it counts as made: kOk, and a rename that
// fails after it leaves the rest for completion by the next writer (its
// temporary files stay for that), named in `message`.
int CommitRenames(const std::string& home, const Renames& renames, Flush flush, std::string& message);
// The same for files written outside a database: the home is the folder
// of the first file, its lock taken for the commit.
int CommitAlone(const Renames& renames, Flush flush, std::string& message);

// Removes the temporary files of a replacement that will not be made,
// unless the record in `home` names them (they are kept for its
// completion); "" for the folder of the first file.
void DiscardTemporaries(const std::string& home, const Renames& renames);

// The files that hold the committed version of the table `path` of the
// home `home` (its memo file "" for the one beside it), and the number of
// the recorded commit that names it ("" for none).
struct TableVersion {
    std::string table;
    std::string memo;
    std::string commit;
};
// The committed version of the table as it now stands: its own files, or
// where a transaction naming it is recorded (under way or left
// unfinished), the record's temporary files still there in place of the
// ones they replace. Reading never finishes a record. kErrStatement with
// `message` naming it when the record is damaged. The version is still
// the one read when this gives the same files and commit again and the
// table's file is still the one held since before: a transaction renames
// each table's file last and removes its record after that.
int CommittedVersion(const std::string& home, const std::string& path, TableVersion& version, std::string& message);

// What keeps every table of `home` from being read: a commit record of the
// earlier form ("X.DB.commit" beside each table of a transaction), which a
// writer finishes when it takes the lock; "" when there is none.
std::string EarlierRecordUnfinished(const std::string& home);

// What a transaction left unfinished in `home` and its database folders
// (the commit record and temporary files), one line each naming the file,
// for a reader that leaves the folders as they are.
std::vector<std::string> UnfinishedCommits(const std::string& home);

} // namespace platform::legacydb

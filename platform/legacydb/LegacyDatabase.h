#pragma once
// The older program's table database: each table X of a data folder is a
// Paradox table X.DB (with its memo file X.MB), columns in the order the
// older program defined. A table a statement names is loaded into a private
// SQLite working copy, checked as it is read (a damaged table is refused
// with kErrStatement and "file is not a database"); the statements run on
// the copy, and a transaction that changed a table writes it back on commit
// as complete new files (table, memo file, index) renamed over the old ones
// all or nothing: a crash leaves the table as it was or as committed, and
// opening the data folder finishes what a crashed commit left. Writers of
// other connections and processes wait for each other on one lock of the
// data folder, held for a whole transaction; a statement always reads one
// whole committed version of each table it names (with its memo file) and
// of each transaction between them, reading again when a commit fell
// between its reads. Tables shared by every
// database lie in the data folder, the others in its database folders
// (DB000007). Names as statements write them ("DB000007\LOGBOOK",
// "'MEALCLAS'", "Logbook") resolve without regard to case; opening never
// creates a file.
//
// A table that is only read whole (ReadRows) and given rows by block inserts
// needs no copy: its records, as read and appended, stand for its rows and
// are checked against its key as the copy's index would check them; the
// copy is made from them when a statement first needs it. After a
// write-back such a table's rows are in the order of the file written.
//
// Statements are written in SQLite's dialect with every value bound; the
// places of tables are written {0}, {1}, ... and filled from the table names
// passed along. Dates are "YYYY-MM-DD" texts, times "HH:MM:SS", blank is NULL,
// texts UTF-8. Every connection has the collation UNICODE_NOCASE and the
// function FOLD(text) (Unicode case folding) for comparisons without regard
// to case. Results are the engine codes of EngineCodes.h.
//
// One object serves one thread; other processes may use the same tables at
// the same time (writers wait for each other).
#include "platform/legacydb/Answer.h"
#include "platform/legacydb/FieldValue.h"
#include "platform/legacydb/LiveAnswer.h"
#include "platform/legacydb/TableRows.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

namespace platform::legacydb {

class ParadoxWriter;

class LegacyDatabase {
public:
    // How a database is opened: for reading and writing (replacements that
    // processes which ended left unfinished are finished first), or for
    // reading only, which changes no file of the folder (what was left
    // unfinished is told by Unfinished(), and each table read as committed).
    enum class Access { ReadWrite, ReadOnly };
    // Opens the database whose shared tables lie in `dataFolder`:
    // kErrUnknownDatabase when that folder does not exist.
    static int Open(const std::string& dataFolder, std::unique_ptr<LegacyDatabase>& database,
                    Access access = Access::ReadWrite);
    ~LegacyDatabase();
    LegacyDatabase(const LegacyDatabase&) = delete;
    LegacyDatabase& operator=(const LegacyDatabase&) = delete;

    const std::string& DataFolder() const { return dataFolder_; }
    // Of a database open for reading only: the commit records and temporary
    // files of unfinished replacements its folders held when it was opened,
    // one line each naming the file.
    const std::vector<std::string>& Unfinished() const { return unfinished_; }
    // Holding the versions read: while set, a table read once is not read
    // again outside a transaction when another process commits to it, so
    // that many statements see one version of it (a run reading a whole
    // folder). VersionsCurrent tells whether every table read (and not
    // changed here) is still the committed version; checked after the last
    // table was read, true means the copies held are the versions that all
    // stood together at one moment. ForgetVersions drops them, so that the
    // next statements read each table again.
    void HoldVersions(bool hold) { holdVersions_ = hold; }
    bool VersionsCurrent();
    void ForgetVersions();

    // The folder for the engine's private files; kErrDirectoryBusy when it
    // is not a folder this process can write to.
    int SetPrivateDirectory(const std::string& folder);
    const std::string& PrivateDirectory() const { return privateFolder_; }

    // The file of a table as a statement names it; kErrNoSuchTable when missing.
    int ResolveTable(std::string_view name, std::string& path) const;

    // Runs a statement without answer (a statement that changes a table
    // outside a transaction writes it back at once); `changed` (when given) receives the
    // number of rows it changed.
    int Execute(std::string_view sql, const std::vector<std::string>& tables, const Row& parameters,
                long long* changed = nullptr);
    // Runs a query and holds its whole answer.
    int Query(std::string_view sql, const std::vector<std::string>& tables, const Row& parameters,
              std::unique_ptr<Answer>& answer);
    // Runs a query and hands its rows to `take` in blocks of `rows` (the
    // last one shorter), as they are read, never holding the whole answer;
    // the block's rows are reused from block to block. `take` must not use
    // this database. A failure after some blocks leaves them taken.
    int QueryBlocks(std::string_view sql, const std::vector<std::string>& tables, const Row& parameters,
                    std::size_t rows, const std::function<void(const std::vector<Row>&)>& take);
    // Selects `columns` of the rows of `table` matching `condition` (SQL,
    // empty for every row) for changing them (LiveAnswer).
    int OpenLive(const std::string& table, const std::vector<std::string>& columns, std::string_view condition,
                 const Row& parameters, std::unique_ptr<LiveAnswer>& answer);
    // Inserts rows of `columns` into `table`: a row that would repeat a key
    // of the table is left out, the others are written; `written` counts
    // those written. Each value is taken as the table's field gives it back
    // once written, and keys are compared so: a time "08:00" is "08:00:00",
    // a logical 2 is 1, an alpha text ends before a zero character, an
    // empty text is blank (and, as every blank key, repeats none). Other
    // failures end the block (rows before stay).
    int InsertBlock(const std::string& table, const std::vector<std::string>& columns, const std::vector<Row>& rows,
                    std::size_t& written);
    // Hands the rows of `table` (one committed version, as a statement
    // reads it) to `use` straight from the records read, without a
    // statement, and gives back what `use` gives. kErrNotSupported when the
    // rows are the working copy's only (a statement changed them, or a
    // record does not stand for its row): a query reads them then. `use`
    // must not use this database (the rows it is handed are the copy's own).
    int ReadRows(const std::string& table, const std::function<int(TableRows&)>& use);

    // Transactions, nested as savepoints. The outermost one must name every
    // table its statements use, since tables join only between transactions.
    // A database open for reading only refuses them (kErrNotSupported), and
    // so every statement that would change a table.
    int BeginTransaction(const std::vector<std::string>& tables);
    int Commit();
    int Rollback();
    bool InTransaction() const { return depth_ > 0; }

    // The details of the last failure ("" after success).
    const std::string& LastMessage() const { return message_; }

private:
    friend class LiveAnswer;
    struct LoadedTable;
    class RecordAppender;
    LegacyDatabase(std::string dataFolder, sqlite3* handle);

    // `copy`: the table's rows are wanted in its working copy (a statement
    // reads them), which is then made from the records if it was not.
    int Attach(const std::string& table, std::string& qualified, LoadedTable** loaded = nullptr, bool copy = true);
    // Puts the rows of a table held as records only into its copy.
    int MakeCopy(LoadedTable& table);
    // Appends rows of `columns` to a table held as records only, as records,
    // leaving out a row that repeats a key; returns how many rows it took
    // (the rest need the copy: a row whose values the copy would change).
    std::size_t InsertRecords(LoadedTable& table, const std::vector<std::string>& columns,
                              const std::vector<Row>& rows, std::size_t& written);
    int Load(LoadedTable& table);
    // Reads the table once; `replaced` tells that another process replaced
    // it meanwhile (what was read is then dropped and must be read again).
    int LoadVersion(LoadedTable& table, bool& replaced);
    // The folder's writers' lock, held from the start of a transaction to its end.
    int Lock();
    void Unlock();
    // Whether a table's copy is still its committed version.
    int Current(LoadedTable& table, bool& current);
    // Attaches the tables a statement names, one committed version of each
    // and of each transaction between them.
    int AttachTogether(const std::vector<std::string>& tables, std::vector<std::string>& qualified,
                       std::vector<LoadedTable*>* used);
    // What a savepoint undoes a table's records and copy to.
    struct TableMark {
        LoadedTable* table;
        std::size_t records;
        bool copied;
    };
    int WriteBack();
    // Puts the rows of a changed table's copy into `writer`; `numbered`
    // tells whether its rowids run 1, 2, ... (its records then stand for them).
    int Encode(LoadedTable& table, ParadoxWriter& writer, bool& numbered);
    // The copies' triggers: rows from the given rowid on were updated or deleted.
    static void RowsChanged(sqlite3_context* context, int count, sqlite3_value** values);
    // Rows in a loaded table's copy (0 when they cannot be counted).
    std::size_t RowCount(const LoadedTable& table);
    void MarkChanged(const std::string& qualified);
    int Prepare(std::string_view sql, const std::vector<std::string>& tables, const Row& parameters,
                sqlite3_stmt*& statement, std::vector<LoadedTable*>* used = nullptr);
    // A statement kept prepared for the connection's life (block inserts).
    int CachedStatement(const std::string& sql, sqlite3_stmt*& statement);
    int Fail(int code, std::string message);
    int FailSqlite(int rc);
    int Run(const std::string& sql);

    std::string dataFolder_;
    std::string privateFolder_;
    bool readOnly_ = false;
    bool holdVersions_ = false;
    std::vector<std::string> unfinished_;
    // A commit record of the engine's earlier form that keeps every table
    // from being read until a writer finishes it ("" for none).
    std::string earlierRecord_;
    // The files of the tables read while the versions are held, by the
    // names statements gave them: the run goes on from the versions it
    // holds whatever becomes of the folder's names meanwhile.
    std::map<std::string, std::string> heldNames_;
    sqlite3* handle_;
    std::map<std::string, std::unique_ptr<LoadedTable>> tables_; // by file path
    std::map<std::string, sqlite3_stmt*> statements_;            // by their text
    // For each open savepoint, the records each table's rows had at its start.
    std::vector<std::vector<TableMark>> savepoints_;
    int writersLock_ = -1;
    long lockProcess_ = 0; // the process that took it (not a child forked since)
    int nextAlias_ = 0;
    int depth_ = 0;
    std::string message_;
};

} // namespace platform::legacydb

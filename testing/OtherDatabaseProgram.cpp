// Another program on a database file, for tests that need a second process
// (locks are per process: a handle of this one cannot stand in for it).
// Opens the file named on its command line with a handle that never waits
// and answers "ok" (or "error <code> <text>" and ends), then answers one line
// for each command line read from its input:
//   sql <statement>   runs the statement(s): "ok", "busy", or "error <code> <text>"
//   copy <file>       copies the database file's bytes to <file>, taking no lock
//   restore <file>    writes <file>'s bytes over the database file in place
//                     (the same file, as a careless restore does), taking no lock
//   replace <file>    puts a copy of <file> under the database's name by rename
//   die               ends at once, without a word, as a killed program: its
//                     locks go, a journal of a write it had begun stays hot
//   value <query>     opens the file anew, as the next start of a program
//                     does, and answers "value <the first row's first column>"
//                     ("busy" or "error ..." when it cannot read), then closes it
// A file named without a folder is in the database's folder.
// It ends at the end of its input.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace {

std::string runSql(sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    std::string answer = "ok";
    if ((rc & 0xff) == SQLITE_BUSY)
        answer = "busy";
    else if (rc != SQLITE_OK)
        answer = "error " + std::to_string(rc) + " " + (message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return answer;
}

std::string copyBytes(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    return error ? "error " + error.message() : "ok";
}

// Overwrites `to` in place: opened for writing and cut to the new length, never unlinked.
std::string writeOver(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = in ? std::fopen(to.c_str(), "r+b") : nullptr;
    bool written = out != nullptr;
    char buffer[65536];
    for (std::size_t n = 0; written && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        written = std::fwrite(buffer, 1, n, out) == n;
    written = written && std::fflush(out) == 0;
    if (written) std::filesystem::resize_file(to, std::filesystem::file_size(from));
    if (out) std::fclose(out);
    if (in) std::fclose(in);
    return written ? "ok" : "error could not write over the file";
}

// The first column of the query's first row, read through a handle of its own.
std::string freshValue(const std::filesystem::path& path, const std::string& query)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Tables may name collations this program lacks: for a read in key order a
    // comparison by bytes stands in (it never writes an index).
    if (rc == SQLITE_OK)
        rc = sqlite3_collation_needed(db, nullptr, [](void*, sqlite3* handle, int, const char* name) {
            sqlite3_create_collation(handle, name, SQLITE_UTF8, nullptr,
                                     [](void*, int lengthA, const void* a, int lengthB, const void* b) {
                                         const int order = std::memcmp(a, b, std::min(lengthA, lengthB));
                                         return order != 0 ? order : lengthA - lengthB;
                                     });
        });
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    std::string answer;
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        answer = "value " + std::string(text ? text : "");
    } else if (rc == SQLITE_DONE)
        answer = "value ";
    else if ((rc & 0xff) == SQLITE_BUSY)
        answer = "busy";
    else
        answer = "error " + std::to_string(rc) + " " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return answer;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::filesystem::path path = argv[1];
    sqlite3* db = nullptr;
    // The first answer tells whether the file is open, so that its starter goes
    // on only once the file is held.
    const int opened = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (opened != SQLITE_OK) {
        std::cout << "error " << opened << " " << (db ? sqlite3_errmsg(db) : sqlite3_errstr(opened)) << std::endl;
        sqlite3_close(db);
        return 1;
    }
    std::cout << "ok" << std::endl;
    sqlite3_busy_timeout(db, 0);
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::size_t space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
        const std::filesystem::path file = path.parent_path() / argument;
        std::string answer;
        if (command == "sql")
            answer = runSql(db, argument);
        else if (command == "copy")
            answer = copyBytes(path, file);
        else if (command == "restore")
            answer = writeOver(file, path);
        else if (command == "replace") {
            const std::filesystem::path aside = path.string() + ".new";
            answer = copyBytes(file, aside);
            std::error_code error;
            if (answer == "ok") std::filesystem::rename(aside, path, error);
            if (error) answer = "error " + error.message();
        } else if (command == "die")
            std::_Exit(0);
        else if (command == "value")
            answer = freshValue(path, argument);
        else
            answer = "error unknown command";
        std::cout << answer << std::endl;
    }
    sqlite3_close(db);
    return 0;
}

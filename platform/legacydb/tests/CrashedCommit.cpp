/*
 * Stages a crash in the middle of a commit and reads back what it leaves. The change runs in a
 * forked child whose commit hook ends the process at the chosen step, so the parent keeps its own
 * memory and sees only the files on disk. The other two functions turn a folder's names and a
 * statement's rows into plain values that tests can compare.
 */
#include "platform/legacydb/tests/CrashedCommit.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/legacydb/EngineCodes.h"

namespace platform::legacydb::crashed {

namespace fs = std::filesystem;

void CrashedChange(const std::function<bool()>& change, CommitStep at, int occurrence,
                   const std::vector<std::string>& folders)
{
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        int seen = 0;
        SetCommitStepHook([&](CommitStep step) {
            // _exit runs no destructors or exit handlers, so nothing gets tidied up. Other steps
            // are not counted: with occurrence 2, the first arrival at the step passes and the
            // second ends the child.
            if (step == at && ++seen == occurrence) ::_exit(0);
        });
        ::_exit(change() ? 3 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Status 0 comes from the hook; 3 or 4 means the change returned true or false without being
    // stopped.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the change did not stop at its step";
    for (const std::string& folder : folders)
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::hours(1));
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string RowsRead(LegacyDatabase& db, std::string_view sql, const std::vector<std::string>& tables)
{
    std::unique_ptr<Answer> answer;
    if (db.Query(sql, tables, {}, answer) != kOk) return "refused: " + db.LastMessage();
    std::string text;
    Row row;
    while (answer->NextRow(row) == kOk) {
        for (const FieldValue& value : row) text += (IsBlank(value) ? std::string("-") : AsText(value)) + "|";
        text += "\n";
    }
    return text;
}

} // namespace platform::legacydb::crashed

#pragma once
// A machine for the application object's tests. The install script lays out
// one installation tree from the build (once, shared by the tests, redone when
// the build changed); each test then gets a registry of its own copied from
// that tree's machine hive, its own installation folder (where the error log
// goes), its own copy of the database and lock file, and its own runtime
// folder for the single-instance lock. The program file is the tree's
// VelBeacon, so its satellites and modules are the installed ones.
#include "app/CAppOrvia.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Files.h"
#include "platform/ui/ModalAnswers.h"
#include "testing/TempRegistry.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace app_testing {

// The question before a backup is restored over the database.
inline constexpr std::uint32_t MSG_CONFIRM_RESTORE = 0x4F2F000E;

inline const std::string kAppKey = "Software\\Corvane\\Beacon\\CurrentVersion";

// The installation tree the install script laid out; "" with a reason in
// `why` when that failed.
std::string InstalledRoot(std::string& why);

// CAppOrvia whose messages are recorded (and answered from `replies`, then
// Continue) instead of shown.
class RecordingApp : public CAppOrvia {
public:
    using CAppOrvia::CAppOrvia;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> messages;
    std::vector<std::vector<std::string>> inserts; // of each message
    std::deque<int> replies;                       // the answers of the next messages

protected:
    int ShowMessage(std::uint32_t id, std::uint32_t type, const std::vector<std::string>& texts) override
    {
        messages.emplace_back(id, type);
        inserts.push_back(texts);
        if (replies.empty()) return 3;
        const int reply = replies.front();
        replies.pop_front();
        return reply;
    }
};

struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

class AppFixture : public ::testing::Test, private WidgetApplicationFirst {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the application on `program` and starts it; ExitInstance
    // follows a failed start as it does in the program.
    bool Start();

    // The installed program file.
    std::string Program() const { return root + "/Bin/VelBeacon"; }
    std::string Log() const;
    std::string DatabasePath() const { return machine.File("Data/Beacon.db"); }
    std::string LockPath() const { return machine.File("Data/Beacon.lock"); }
    void SetMachineString(const std::string& subKey, const std::string& name, const std::string& value);
    void SetMachineDword(const std::string& subKey, const std::string& name, DWORD value);
    // Stores a patient in the test's database through the data servers, as
    // the program does, with the database closed again afterwards; its id, 0
    // when that failed.
    std::uint32_t StorePatient(const char* firstName, const char* lastName);
    // Stores a patient through the stores as they are initialised (the
    // running program's, while it runs); its id, 0 when that failed.
    std::uint32_t SavePatient(const char* firstName, const char* lastName, DATE born = 0);
    // Runs `work` with the patient stores initialised on the test's
    // database, the database closed again afterwards (before the start).
    void WithStores(const std::function<void()>& work);
    // Stores Ann Able (born 1970) and Bob Baker, with the database closed
    // again afterwards, and writes Ann's exchange file at `file` through the
    // export filter; Ann's id, 0 when that failed.
    std::uint32_t StoreAnnAndBobAndExportAnn(const std::string& file);
    // Every row of the database file at `path`.
    static std::string Rows(const std::string& path);
    // The title of the patient the running program has open, "(none)".
    std::string OpenPatient() const;

    std::string root;
    beacon::testing::TempRegistry registry;
    beacon::testing::TempDir machine;
    beacon::testing::TempDir runtime;
    platform::ui::ScopedModalAnswers answers;
    std::string program; // the installed one unless a test names another
    std::deque<int> replies; // what Start's application answers its first messages
    std::unique_ptr<RecordingApp> app;
};

} // namespace app_testing

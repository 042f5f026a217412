#pragma once
// The installer's steps. Each step is a function in its own file under
// tools/install/ that registers itself with an order number:
//   static bool CreateDatabase(InstallContext& context);
//   BEACON_INSTALL_STEP(300, "create the database", CreateDatabase)
// Steps run in order; a failing step reports why (context.Fail) and the
// others still run; the installer then ends with a failure. Every step must
// be idempotent: installing again changes nothing that is already right and
// keeps values the user or an earlier installation set.
// Orders in use: 50 remove retired modules, 100 register server libraries, 200 registry defaults, 220 file
// versions, 250 meter drivers, 300 database.
#include <string>
#include <vector>

struct InstallContext {
    std::string root; // the installation folder
    std::string BinDir() const { return root + "/Bin"; }
    std::string DataDir() const { return root + "/Data"; }

    // Records a failure of the running step; returns false for `return context.Fail(...)`.
    bool Fail(const std::string& why);
    void Note(const std::string& what);
    std::vector<std::string> failures;
};

using InstallStepFn = bool (*)(InstallContext& context);

struct InstallStep {
    int order;
    const char* name;
    InstallStepFn run;
};

// All registered steps in order.
std::vector<InstallStep> InstallSteps();

struct InstallStepRegistration {
    InstallStepRegistration(int order, const char* name, InstallStepFn run);
};

#define BEACON_INSTALL_STEP(order, name, function)                                                                     \
    static const InstallStepRegistration installStep_##function(order, name, &function);

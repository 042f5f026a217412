#pragma once
// The installer's steps. Each step is a function in its own file under
// tools/install/ that registers itself with an order number:
//   static bool CreateDatabase(InstallContext& context);
//   BEACON_INSTALL_STEP(300, "create the database", CreateDatabase)
// Steps run in order; a failing step reports why (context.Fail) and the
// others still run; the installer then ends with a failure. Every step must
// be idempotent: installing again changes nothing that is already right and
// keeps values the user or an earlier installation set.
// A step that only writes the machine hive (registrations and defaults)
// registers with BEACON_INSTALL_REGISTRY_STEP: those steps are what the
// program runs again when it has set a damaged machine hive aside.
// Orders in use: 50 remove retired modules, 100 register server libraries, 200 registry defaults, 210 converter
// key, 220 file versions, 250 meter drivers, 300 database.
#include <string>
#include <vector>

struct InstallContext {
    std::string root; // the installation folder
    std::string BinDir() const { return root + "/Bin"; }
    std::string DataDir() const { return root + "/Data"; }

    // Records a failure of the running step; returns false for `return context.Fail(...)`.
    bool Fail(const std::string& why);
    void Note(const std::string& what);
    // Tells what the user must know, on the error output (the install script
    // keeps only the last line of the standard output), without failing.
    void Warn(const std::string& what);
    std::vector<std::string> failures;
};

using InstallStepFn = bool (*)(InstallContext& context);

struct InstallStep {
    int order;
    const char* name;
    InstallStepFn run;
    bool registryOnly; // writes the machine hive and nothing else
};

// All registered steps in order.
std::vector<InstallStep> InstallSteps();

struct InstallStepRegistration {
    InstallStepRegistration(int order, const char* name, InstallStepFn run, bool registryOnly);
};

#define BEACON_INSTALL_STEP(order, name, function)                                                                     \
    static const InstallStepRegistration installStep_##function(order, name, &function, false);
#define BEACON_INSTALL_REGISTRY_STEP(order, name, function)                                                            \
    static const InstallStepRegistration installStep_##function(order, name, &function, true);

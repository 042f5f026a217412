/*
 * Gathers the steps that static objects register before main starts, hands them out sorted by
 * order number, and keeps the failures that decide the installer's exit code.
 */
#include "InstallStep.h"

#include <algorithm>
#include <cstdio>

namespace {
std::vector<InstallStep>& Steps()
{
    // Made at first use, because registrations in other files may run before this file's own
    // statics are set up.
    static std::vector<InstallStep> steps;
    return steps;
}
} // namespace

InstallStepRegistration::InstallStepRegistration(int order, const char* name, InstallStepFn run, bool registryOnly)
{
    Steps().push_back({order, name, run, registryOnly});
}

std::vector<InstallStep> InstallSteps()
{
    std::vector<InstallStep> steps = Steps();
    // Steps with equal numbers keep their order of registration.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const InstallStep& a, const InstallStep& b) { return a.order < b.order; });
    return steps;
}

bool InstallContext::Fail(const std::string& why)
{
    failures.push_back(why);
    std::fprintf(stderr, "VelInstall: %s\n", why.c_str());
    return false;
}

void InstallContext::Note(const std::string& what) { std::printf("VelInstall: %s\n", what.c_str()); }

void InstallContext::Warn(const std::string& what) { std::fprintf(stderr, "VelInstall: %s\n", what.c_str()); }

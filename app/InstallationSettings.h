#pragma once
// The machine hive's registrations and defaults written again as installing
// writes them: by the installation's own installer, its registry steps only.
// For a start that set a damaged machine hive aside.
#include <string>

// Runs "<installation root>/Bin/VelInstall --registry <installation root>"
// (platform/sys/UserFolders.h) and waits for it. True when it succeeded;
// otherwise false with what the installer said (or why it could not run)
// in `why`.
bool WriteInstallationSettings(std::string& why);

#pragma once
// The machine hive's registrations and defaults written again as installing
// writes them: by the installation's own installer, its registry steps only.
// For a start that set a damaged machine hive aside.
#include <string>

// Runs "<installation root>/Bin/VelInstall --registry <installation root>"
// (platform/sys/UserFolders.h) with its hives in the folder "<machine
// hive>.anew" and waits for it; the machine hive it wrote there then takes
// the place of the missing one, made last by a sync of its folder, so that a
// cut leaves the whole hive or none. True when all of that succeeded;
// otherwise false with what the installer said (or why it could not run, or
// what failed after it) in `why`. The hive must be missing (set aside).
bool WriteInstallationSettings(std::string& why);

// Removes the folder "<machine hive>.anew" that a start cut while it wrote
// the installation's settings left, as that start noted it; for the start
// that holds the installation.
void RemoveLeftByCutInstallationSettings();

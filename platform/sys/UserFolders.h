#pragma once
// Where the user's files and the installation lie when nothing more is said:
// the user's home folder and the default installation root. Every answer is
// an absolute path or empty; a relative one would make settings, database
// and log follow whatever folder the program was started from.
#include <string>

namespace platform::sys {

// $HOME when it is an absolute path; otherwise (unset, empty, relative, as
// under some service managers and `env -i`) the home folder the password
// database gives the user; empty when neither names one.
std::string HomeFolder();

// $BEACON_ROOT when it is an absolute path, else "<home>/.local/share/beacon";
// empty without a home folder.
std::string InstallationRoot();

// The folder for the user's settings: $XDG_CONFIG_HOME when it is an absolute
// path (a relative one is ignored, as the desktop conventions say), else
// "<home>/.config"; empty without a home folder.
std::string ConfigFolder();

} // namespace platform::sys

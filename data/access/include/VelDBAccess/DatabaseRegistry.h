#pragma once
// Where the broker finds the database and its lock file: string values of one
// machine-wide registry key. Others read them only to know these files (a
// backup must never land on either).
namespace VELDBACCESSLib {

inline constexpr const char* kDatabaseKey = "SOFTWARE\\Corvane\\Beacon\\CurrentVersion\\Database";
inline constexpr const char* kDatabasePathValue = "Path";
inline constexpr const char* kLockPathValue = "Lock";

} // namespace VELDBACCESSLib

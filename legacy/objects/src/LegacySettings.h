#pragma once
// The older program's settings key below HKEY_LOCAL_MACHINE: its data
// folder, private folder, limits, meal-class template and lock slots.
namespace JXComObj {

inline constexpr const char* kLegacySettingsKey = "Software\\Halbrecht\\LorantPro\\Settings";

} // namespace JXComObj

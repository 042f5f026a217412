/*
 * Reads the registered meter drivers into a list, sorts them by their stored order and writes a
 * new order back after a detection. ReadDrivers fills the list and, with more than one entry,
 * numbers it from 1; positions handed to callers are 1-based too. PromoteDriver works on that
 * list, so it needs a read before it. A failed read keeps its reason as text, while a failed write
 * is just logged.
 */
#include "TMeterList.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "common/errorlog/ErrorLog.h"
#include "ErrorObj.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Utf.h"

namespace velcom32 {

namespace {

using platform::registry::RegKey;

constexpr std::size_t kMeterNameChars = 30;
constexpr std::size_t kDriverPathChars = 255;
// Lifts every entry above the numbers "First" hands out while promoting.
constexpr std::int32_t kPromoteOffset = 100;

void LogLine(const std::string& text) { WriteErrorLog("VelCom32", text.c_str()); }

// Tells of a number of a driver's subkey that is there but no number (a
// text typed in by hand).
void LogNotANumber(const std::string& meterName, const char* valueName, LONG error)
{
    // A missing value is not logged here; these two codes mean that a value exists but does not
    // have the form of a number.
    if (error == ERROR_INVALID_DATA || error == ERROR_MORE_DATA) {
        LogLine("Meter driver entry [" + meterName + "]: \"" + valueName + "\" is not a number.");
    }
}

} // namespace

// Returns false so that ReadDrivers can record, log and return a failure in one statement.
bool TMeterList::Fail(std::string text)
{
    failure_ = std::move(text);
    LogLine(failure_);
    return false;
}

bool TMeterList::ReadDrivers()
{
    entries_.clear();
    first_.clear();
    failure_.clear();
    RegKey main;
    if (main.Open(HKEY_LOCAL_MACHINE, kDriverListKey) != ERROR_SUCCESS) {
        return Fail("Registry key [SOFTWARE\\Corvane\\VELCOM32] not found.");
    }
    main.QueryString("First", first_);
    std::vector<std::string> names;
    if (const LONG error = main.SubKeyNames(names); error != ERROR_SUCCESS) {
        return Fail(ErrorObj::SystemText(error));
    }
    if (names.empty()) {
        return Fail("No registered meter driver found.");
    }
    // Counts the subkeys before looking into them, so entries that would be left out below count
    // towards the limit as well.
    if (names.size() > kMaxEntries) {
        throw std::out_of_range("More than 16 registered meter drivers");
    }
    for (const std::string& name : names) {
        TMeterRec entry;
        RegKey sub;
        if (sub.Open(HKEY_LOCAL_MACHINE, std::string(kDriverListKey) + "\\" + name) != ERROR_SUCCESS) {
            // A subkey that does not open still takes a place in the list, with an empty name and
            // order 0.
            entries_.push_back(entry);
            continue;
        }
        entry.meterName = name;
        sub.QueryString("Driver", entry.driverPath);
        DWORD sortOrder = 0;
        if (const LONG error = sub.QueryDword("SortOrder", sortOrder); error != ERROR_SUCCESS) {
            LogNotANumber(name, "SortOrder", error);
            // One entry without a usable "SortOrder" fails the whole read, whereas
            // "SimulateProgressbar" may be missing and then stays 0.
            return Fail(ErrorObj::SystemText(error));
        }
        entry.sortOrder = static_cast<std::int32_t>(sortOrder);
        DWORD simulate = 0;
        if (const LONG error = sub.QueryDword("SimulateProgressbar", simulate); error == ERROR_SUCCESS) {
            entry.simulateProgressbar = static_cast<std::int32_t>(simulate);
        } else {
            LogNotANumber(name, "SimulateProgressbar", error);
        }
        // This comes after the numbers are read, so an entry that is too long but has no
        // "SortOrder" still fails the read.
        if (platform::sys::Utf8Length(entry.meterName) > kMeterNameChars ||
            platform::sys::Utf8Length(entry.driverPath) > kDriverPathChars) {
            LogLine("Meter driver entry [" + name + "] skipped: its name or driver is too long.");
            continue;
        }
        entries_.push_back(std::move(entry));
    }
    // A single entry keeps the number it has in the registry.
    if (entries_.size() > 1) {
        SortBySortOrder();
        Renumber();
    }
    return true;
}

const TMeterRec& TMeterList::GetEntry(int n) const
{
    if (n < 1 || n > Count()) {
        throw std::out_of_range("Meter list index out of range");
    }
    return entries_[static_cast<std::size_t>(n - 1)];
}

int TMeterList::IndexOfMeter(const std::string& name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (entries_[static_cast<std::size_t>(i)].meterName == name) {
            return i + 1;
        }
    }
    return -1;
}

void TMeterList::SortBySortOrder()
{
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const TMeterRec& a, const TMeterRec& b) { return a.sortOrder < b.sortOrder; });
}

void TMeterList::Renumber()
{
    std::int32_t number = 1;
    for (TMeterRec& entry : entries_) {
        entry.sortOrder = number++;
    }
}

void TMeterList::WriteEntry(const TMeterRec& entry) const
{
    if (entry.meterName.empty()) {
        return; // a subkey that did not open: nothing to write back to
    }
    RegKey sub;
    LONG error = sub.Open(HKEY_LOCAL_MACHINE, std::string(kDriverListKey) + "\\" + entry.meterName, KEY_WRITE);
    // Each step runs only if the one before succeeded, so the first error is the one that gets
    // logged.
    if (error == ERROR_SUCCESS) {
        error = sub.SetString("Driver", entry.driverPath);
    }
    if (error == ERROR_SUCCESS) {
        error = sub.SetDword("SortOrder", static_cast<DWORD>(entry.sortOrder));
    }
    // Closing writes the hive file; a failure there loses what was set.
    if (const LONG closed = sub.Close(); error == ERROR_SUCCESS) {
        error = closed;
    }
    if (error != ERROR_SUCCESS) {
        LogLine("Meter driver entry [" + entry.meterName + "] not written: " + ErrorObj::SystemText(error));
    }
}

// Orders in two passes: the found meter goes to the front, then the meters in "First" go ahead of
// it. With B, A in the list, A found and "First" naming B, the first pass gives A, B and the
// second B, A, stored as 1 and 2.
void TMeterList::PromoteDriver(const TMeterRec& found)
{
    const int index = IndexOfMeter(found.meterName);
    if (!found.meterName.empty() && !found.driverPath.empty() && index > 1) {
        // 0 lies below the numbers from 1 up that Renumber gave, so the sort puts this entry
        // first.
        entries_[static_cast<std::size_t>(index - 1)].sortOrder = 0;
        SortBySortOrder();
        Renumber();
    }
    for (TMeterRec& entry : entries_) {
        entry.sortOrder += kPromoteOffset;
    }
    if (!first_.empty()) {
        std::istringstream names(first_ + ";");
        std::string name;
        std::int32_t number = 0;
        while (std::getline(names, name, ';')) {
            // An empty name is skipped because it would match an entry whose subkey did not open.
            // Unknown names use up no number, and a meter named twice keeps its later one.
            if (const int named = name.empty() ? -1 : IndexOfMeter(name); named > 0) {
                entries_[static_cast<std::size_t>(named - 1)].sortOrder = number++;
            }
        }
        SortBySortOrder();
        Renumber();
    }
    for (TMeterRec& entry : entries_) {
        // Takes the offset off again when "First" was empty; after the second Renumber the numbers
        // are small and stay as they are.
        if (entry.sortOrder > kPromoteOffset) {
            entry.sortOrder -= kPromoteOffset;
        }
        WriteEntry(entry);
    }
}

} // namespace velcom32

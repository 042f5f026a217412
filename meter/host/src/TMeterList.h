#pragma once
// The installed meter drivers as the machine hive lists them under
// "SOFTWARE\Corvane\VELCOM32": one subkey per meter with "Driver",
// "SortOrder" and optionally "SimulateProgressbar", and the main key's
// "First". Detection tries the drivers in SortOrder; the one that answered
// moves to the front so it is tried first next time.
#include <cstdint>
#include <string>
#include <vector>

namespace velcom32 {

inline constexpr char kDriverListKey[] = "SOFTWARE\\Corvane\\VELCOM32";

struct TMeterRec {
    std::string meterName;  // the subkey's name, at most 30 characters
    std::string driverPath; // "Driver", at most 255 characters
    std::int32_t sortOrder = 0;
    std::int32_t simulateProgressbar = 0;
};

class TMeterList {
public:
    static constexpr int kMaxEntries = 16;

    // Fills the list from the registry. False with FailureText() set when the
    // key is missing, has no subkeys or an entry lacks "SortOrder" (the text
    // also goes to the log). More than 16 drivers throw std::out_of_range. An
    // entry whose name or driver is longer than its field is left out, with
    // a log line, never cut.
    bool ReadDrivers();
    const std::string& FailureText() const { return failure_; }

    int Count() const { return static_cast<int>(entries_.size()); }
    // Entry n, 1 to Count(); std::out_of_range otherwise.
    const TMeterRec& GetEntry(int n) const;
    // The 1-based position of the first entry named exactly `name`, -1 when none.
    int IndexOfMeter(const std::string& name) const;
    const std::string& First() const { return first_; }

    // Stable: entries with equal SortOrder keep their registry order.
    void SortBySortOrder();
    void Renumber();
    // Writes "Driver" and "SortOrder" of the entry under its existing subkey;
    // a failure is logged and otherwise ignored.
    void WriteEntry(const TMeterRec& entry) const;
    // Moves the entry that answered to the front, then the meters named in
    // "First" ahead of all, and writes every entry's new SortOrder.
    void PromoteDriver(const TMeterRec& found);

private:
    bool Fail(std::string text);

    std::vector<TMeterRec> entries_;
    std::string first_;
    std::string failure_;
};

} // namespace velcom32

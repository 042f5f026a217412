#pragma once
// In-memory form of one hive file and its text form (format in Hive.h).
#include "platform/sys/WinTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

struct RegValue {
    std::string name;
    DWORD type = 0;
    // REG_SZ/REG_EXPAND_SZ: the text without its zero; REG_MULTI_SZ: texts
    // each followed by a zero, then one more zero; others: the bytes. A file
    // that gives a value as bytes (hex(1), hex(7), ...) may hold texts with
    // zeros inside or multi-string bytes of another shape: they are kept as
    // given and written back as bytes.
    std::string data;
};

struct RegNode {
    std::string name;
    std::vector<RegValue> values;                   // creation order
    std::vector<std::unique_ptr<RegNode>> children; // case-insensitive name order

    RegNode* Child(std::string_view childName) const;
    RegNode& AddChild(std::string_view childName);
    bool RemoveChild(std::string_view childName);
    RegValue* Value(std::string_view valueName);
    const RegValue* Value(std::string_view valueName) const;
};

// Names compare by full Unicode case folding ("SCHLÜSSEL" = "schlüssel").
bool NamesEqual(std::string_view a, std::string_view b);
int CompareNames(std::string_view a, std::string_view b);

// Where a hive file is damaged: its line (counted from 1) and what is wrong there.
struct HiveParseFailure {
    size_t line = 0;
    std::string what;
};

// Parses a hive file. On damage returns false and tells where in `failure`.
bool ParseHive(std::string_view text, RegNode& root, HiveParseFailure& failure);
std::string SerializeHive(const RegNode& root);

} // namespace platform::registry

#pragma once
// One change a process made to a hive, kept until its batch is written. A
// write re-reads the file and makes this process's changes again, in order,
// on top of what other processes wrote meanwhile, so neither loses values.
#include "HiveTree.h"

#include <string>
#include <vector>

namespace platform::registry {

struct HiveChange {
    enum class Kind {
        CreateKey,   // the key and its missing parents
        SetValue,    // `value` in the key (the key is created when it has gone)
        DeleteValue, // the value named `value.name`
        DeleteKey,   // the key, unless it has subkeys by now
        DeleteTree,  // the key with everything below it
        EmptyKey,    // the key's values and subkeys, the key staying
    };
    Kind kind = Kind::CreateKey;
    std::vector<std::string> path; // the key's names from the hive's root
    RegValue value;
};

// Makes `change` on the tree below `root`. What a change removes may be gone
// already (another process removed it): nothing happens then.
void ApplyChange(RegNode& root, const HiveChange& change);

} // namespace platform::registry

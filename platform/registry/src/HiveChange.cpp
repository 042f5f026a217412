/*
 * Carries out one recorded change on a tree of keys. HiveStore does this at once on the cached
 * tree, and again whenever the tree is rebuilt from the file, so a change can meet a tree unlike
 * the one it was planned on. Creating and setting therefore build missing keys, while deleting and
 * emptying look keys up without creating them and do nothing when one has gone.
 */
#include "HiveChange.h"

#include <algorithm>

namespace platform::registry {

namespace {

// The key at `path`, or null when a name on the way is missing.
RegNode* Find(RegNode& root, const std::vector<std::string>& path, std::size_t depth)
{
    RegNode* node = &root;
    for (std::size_t i = 0; i < depth && node; ++i) node = node->Child(path[i]);
    return node;
}

RegNode& Make(RegNode& root, const std::vector<std::string>& path)
{
    RegNode* node = &root;
    for (const std::string& name : path) node = &node->AddChild(name);
    return *node;
}

} // namespace

void ApplyChange(RegNode& root, const HiveChange& change)
{
    using Kind = HiveChange::Kind;
    switch (change.kind) {
    case Kind::CreateKey: Make(root, change.path); return;
    case Kind::SetValue: {
        RegNode& node = Make(root, change.path);
        // A value that exists keeps its place and the spelling of its name: setting "SIZE" over
        // "Size" replaces its type and data alone.
        if (RegValue* v = node.Value(change.value.name)) {
            v->type = change.value.type;
            v->data = change.value.data;
        } else {
            node.values.push_back(change.value);
        }
        return;
    }
    case Kind::DeleteValue: {
        RegNode* node = Find(root, change.path, change.path.size());
        if (!node) return;
        auto it = std::find_if(node->values.begin(), node->values.end(),
                               [&](const RegValue& v) { return NamesEqual(v.name, change.value.name); });
        if (it != node->values.end()) node->values.erase(it);
        return;
    }
    case Kind::DeleteKey:
    case Kind::DeleteTree: {
        if (change.path.empty()) return; // the root itself is never deleted
        // The walk stops one name short because a key is removed through its parent: for A\B it
        // ends at A, and B is looked up there.
        RegNode* parent = Find(root, change.path, change.path.size() - 1);
        RegNode* target = parent ? parent->Child(change.path.back()) : nullptr;
        if (!target) return;
        // Subkeys another process added since keep a plain delete from happening.
        if (change.kind == Kind::DeleteKey && !target->children.empty()) return;
        parent->RemoveChild(change.path.back());
        return;
    }
    case Kind::EmptyKey: {
        if (RegNode* node = Find(root, change.path, change.path.size())) {
            node->values.clear();
            node->children.clear();
        }
        return;
    }
    }
}

} // namespace platform::registry

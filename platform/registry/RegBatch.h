#pragma once
// A registry batch for a scope: the changes made until it ends are written
// together, one write per hive, when the outermost batch ends (see
// Registry.h). End() tells whether they were written; a batch not ended is
// ended when it goes.
//
//   platform::registry::RegBatch batch;
//   ... create keys, set values ...
//   if (LONG err = batch.End()) ...
#include "platform/registry/Registry.h"

namespace platform::registry {

class RegBatch {
public:
    RegBatch() { RegBeginBatch(); }
    ~RegBatch() { End(); }
    RegBatch(const RegBatch&) = delete;
    RegBatch& operator=(const RegBatch&) = delete;

    LONG End()
    {
        if (!open_) return ERROR_SUCCESS;
        open_ = false;
        return RegEndBatch();
    }

private:
    bool open_ = true;
};

} // namespace platform::registry

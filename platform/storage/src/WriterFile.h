#pragma once
// The state that every handle of one compound file being written shares:
// the temporary file, the lock on the target, libgsf's tree of outputs and
// the first failure of the medium.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <gsf/gsf-outfile.h>

#include "FdOutput.h"
#include "GsfLibrary.h"
#include "platform/com/HResult.h"

namespace platform::storage::detail {

struct WriterNode {
    WriterNode* parent = nullptr;
    std::string path; // below the root, "1/Logbook"; empty for the root
    GsfRef<GsfOutput> output;
    bool isStorage = false;
    bool closed = false;
    std::vector<WriterNode*> children;
    // The children's names case-folded, so that a new name is checked
    // against all of them at once rather than one by one.
    std::unordered_set<std::string> foldedChildNames;
};

class WriterFile {
public:
    ~WriterFile();

    // Prepares the temporary beside `target` and the root storage.
    HRESULT Start(const std::string& target);

    WriterNode* Root() { return nodes_.empty() ? nullptr : nodes_.front().get(); }
    bool Finished() const { return finished_; }
    HRESULT MediumError() const { return sink_ ? sink_->Error() : S_OK; }

    // Adds an open child below `parent` (checked by the caller); a stream
    // becomes the one open stream, closing the one before.
    HRESULT AddChild(WriterNode* parent, const std::string& name, bool isStorage, WriterNode*& child);
    // Closes a child with everything below it.
    HRESULT CloseNode(WriterNode* node);
    // Completes the container and renames it over the target (keep), or
    // drops it (not keep). Later calls answer the first result.
    HRESULT Finish(bool keep);

private:
    HRESULT CloseOutputs();
    void ReleaseFiles();

    std::string target_;
    std::string temp_;
    int tempFd_ = -1;
    int targetFd_ = -1;
    std::unique_ptr<FdSink> sink_;
    GsfRef<GsfOutput> sinkOutput_;
    std::vector<std::unique_ptr<WriterNode>> nodes_;
    WriterNode* openStream_ = nullptr;
    bool finished_ = false;
    HRESULT finishResult_ = S_OK;
};

} // namespace platform::storage::detail

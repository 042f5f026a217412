#pragma once
// The state that every handle of one compound file being written shares:
// the temporary file, the lock on the target, the tree of elements, the
// bytes of streams not yet placed and the first failure of the medium.
//
// Streams are written one at a time, so each big stream fills a row of
// sectors right after the one before, and each whole sector of small
// streams goes there too as it fills; the directory and the tables follow
// when the file is completed (CompoundLayout). Memory holds the tree, one
// small stream and less than a sector of the others.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CompoundLayout.h"
#include "FdSink.h"
#include "WriterNode.h"
#include "platform/com/HResult.h"

namespace platform::storage::detail {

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
    // Appends bytes to the open stream `node`.
    HRESULT WriteStream(WriterNode* node, const std::uint8_t* data, std::size_t sizeBytes);
    // Closes a child with everything below it.
    HRESULT CloseNode(WriterNode* node);
    // Completes the container and renames it over the target (keep), or
    // drops it (not keep). Later calls answer the first result.
    HRESULT Finish(bool keep);

private:
    HRESULT CloseStream(WriterNode* node);
    void ReleaseFiles();

    std::string target_;
    std::string temp_;
    int tempFd_ = -1;
    int targetFd_ = -1;
    std::unique_ptr<FdSink> sink_;
    std::vector<std::unique_ptr<WriterNode>> nodes_;
    WriterNode* openStream_ = nullptr;
    std::uint32_t dataSectors_ = 0; // sectors the streams fill so far
    MiniStream miniStream_;         // the closed small streams
    bool finished_ = false;
    HRESULT finishResult_ = S_OK;
};

} // namespace platform::storage::detail

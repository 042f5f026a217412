#include "WriterFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CompoundLayout.h"
#include "ElementNames.h"
#include "WriterTemporaries.h"
#include "platform/storage/StorageErrors.h"
#include "platform/storage/WriteFaults.h"
#include "platform/sys/Files.h"
#include "platform/sys/Utf.h"

namespace platform::storage::detail {

namespace {

HRESULT WriteError(int err) { return StgErrorFromErrno(err, IoDirection::Write); }

// "/a/b/c.kjf" -> "c.kjf".
std::string BaseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The result for an error of the file layer (platform/sys): a full disk,
// a refused access, or else a fault of the medium.
HRESULT FileLayerError(DWORD error)
{
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return STG_E_MEDIUMFULL;
    if (error == ERROR_ACCESS_DENIED) return STG_E_ACCESSDENIED;
    return STG_E_WRITEFAULT;
}

} // namespace

WriterFile::~WriterFile()
{
    Finish(false);
}

HRESULT WriterFile::Start(const std::string& target)
{
    target_ = target;
    const std::string dir = platform::sys::DirectoryOf(target);
    struct stat st {};
    if (target.empty() || target.back() == '/') return STG_E_INVALIDNAME;
    if (::stat(dir.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? STG_E_PATHNOTFOUND : WriteError(errno);
    if (!S_ISDIR(st.st_mode)) return STG_E_PATHNOTFOUND;

    if (::stat(target.c_str(), &st) == 0) {
        // Only a plain file is replaced, never a folder or a device.
        if (!S_ISREG(st.st_mode)) return STG_E_ACCESSDENIED;
        // A target another process removes meanwhile is written as a new one.
        if (::access(target.c_str(), W_OK) != 0 && errno != ENOENT) return STG_E_ACCESSDENIED;
        // Held until the new file is in place, so nobody reads or writes the
        // old one meanwhile, and a target someone holds is refused.
        targetFd_ = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (targetFd_ < 0 && errno != ENOENT) return WriteError(errno);
        if (targetFd_ >= 0 && (::fstat(targetFd_, &st) != 0 || !S_ISREG(st.st_mode))) return STG_E_ACCESSDENIED;
        if (targetFd_ >= 0 && ::flock(targetFd_, LOCK_EX | LOCK_NB) != 0) return WriteError(errno);
    } else if (errno != ENOENT) {
        return WriteError(errno);
    }

    // Temporaries of this target's writers that were killed part way go
    // first; the target itself was never touched by them.
    RemoveAbandonedTemporaries(dir, BaseName(target));
    tempFd_ = CreateTemporary(dir, BaseName(target), temp_);
    if (tempFd_ < 0) {
        const int err = -tempFd_;
        tempFd_ = -1;
        return WriteError(err);
    }

    sink_ = std::make_unique<FdSink>(tempFd_);
    auto node = std::make_unique<WriterNode>();
    node->isStorage = true;
    nodes_.push_back(std::move(node));
    return S_OK;
}

HRESULT WriterFile::AddChild(WriterNode* parent, const std::string& name, bool isStorage, WriterNode*& child)
{
    child = nullptr;
    if (openStream_) CloseNode(openStream_);
    if (FAILED(MediumError())) return MediumError();
    auto node = std::make_unique<WriterNode>();
    node->parent = parent;
    node->path = parent->path.empty() ? name : parent->path + "/" + name;
    node->name = platform::sys::Utf8ToUtf16(name);
    node->entry = static_cast<std::uint32_t>(nodes_.size());
    node->isStorage = isStorage;
    child = node.get();
    nodes_.push_back(std::move(node));
    parent->children.push_back(child);
    parent->foldedChildNames.insert(FoldedElementName(name));
    if (!isStorage) openStream_ = child;
    return S_OK;
}

HRESULT WriterFile::WriteStream(WriterNode* node, const std::uint8_t* data, std::size_t sizeBytes)
{
    const std::uint64_t size = node->sizeBytes + sizeBytes;
    // Past what a stream or the file's sector numbers can hold the file is full.
    if (size > c_mostStreamBytes || dataSectors_ + (size + c_sectorBytes - 1) / c_sectorBytes > c_mostDataSectors) return STG_E_MEDIUMFULL;
    if (!node->inSectors && size < c_miniCutoff) {
        node->pending.insert(node->pending.end(), data, data + sizeBytes);
        node->sizeBytes = size;
        return S_OK;
    }
    if (!node->inSectors) {
        // The stream no longer fits the mini stream: it takes the sectors
        // after the last big stream, and its bytes so far go there first.
        node->inSectors = true;
        node->start = dataSectors_;
        const bool ok = sink_->Write(SectorOffset(node->start), node->pending.data(), node->pending.size());
        std::vector<std::uint8_t>().swap(node->pending);
        if (!ok) return MediumError();
    }
    if (!sink_->Write(SectorOffset(node->start) + node->sizeBytes, data, sizeBytes)) return MediumError();
    node->sizeBytes = size;
    return S_OK;
}

HRESULT WriterFile::CloseStream(WriterNode* node)
{
    if (node->inSectors) {
        // The next big stream starts on the following sector.
        const std::uint64_t end = (node->sizeBytes + c_sectorBytes - 1) / c_sectorBytes * c_sectorBytes;
        dataSectors_ = node->start + static_cast<std::uint32_t>(end / c_sectorBytes);
        if (!sink_->WriteZeros(SectorOffset(node->start) + node->sizeBytes, end - node->sizeBytes)) return MediumError();
    } else if (node->sizeBytes > 0) {
        MiniStream& mini = miniStream_;
        const std::uint64_t padded = (node->sizeBytes + c_miniSectorBytes - 1) / c_miniSectorBytes * c_miniSectorBytes;
        if (mini.sizeBytes + padded > c_mostStreamBytes || dataSectors_ + 9 > c_mostDataSectors) return STG_E_MEDIUMFULL;
        node->start = static_cast<std::uint32_t>(mini.sizeBytes / c_miniSectorBytes);
        mini.sizeBytes += padded;
        mini.tail.insert(mini.tail.end(), node->pending.begin(), node->pending.end());
        mini.tail.resize(mini.tail.size() + (padded - node->sizeBytes), 0);
        std::vector<std::uint8_t>().swap(node->pending);
        // Whole sectors of the mini stream take the next free sectors: no
        // big stream is open while a small one closes.
        std::size_t at = 0;
        for (; mini.tail.size() - at >= c_sectorBytes; at += c_sectorBytes) {
            mini.sectors.push_back(dataSectors_);
            if (!sink_->Write(SectorOffset(dataSectors_++), mini.tail.data() + at, c_sectorBytes)) return MediumError();
        }
        mini.tail.erase(mini.tail.begin(), mini.tail.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return S_OK;
}

HRESULT WriterFile::CloseNode(WriterNode* node)
{
    if (node->closed) return S_OK;
    HRESULT hr = S_OK;
    for (WriterNode* child : node->children) {
        const HRESULT childHr = CloseNode(child);
        if (SUCCEEDED(hr)) hr = childHr;
    }
    if (!node->isStorage) {
        const HRESULT streamHr = CloseStream(node);
        if (SUCCEEDED(hr)) hr = streamHr;
    }
    node->closed = true;
    if (openStream_ == node) openStream_ = nullptr;
    return hr;
}

HRESULT WriterFile::Finish(bool keep)
{
    if (finished_) return finishResult_;
    finished_ = true;
    HRESULT hr = Root() ? CloseNode(Root()) : S_OK;
    if (keep) {
        if (sink_ && SUCCEEDED(MediumError())) WriteContainer(*sink_, nodes_, dataSectors_, miniStream_);
        if (FAILED(MediumError())) hr = MediumError();
        // An injected failure of the medium at the end drops the new file,
        // as a real one does.
        if (const HRESULT injected = InjectedWriteFault(WriteStep::CloseFile, target_); FAILED(injected)) hr = injected;
        if (SUCCEEDED(hr) && ::fsync(tempFd_) != 0) hr = WriteError(errno);
        // The rename is asked of the file seam as a move; the file is in
        // place only once its folder's sync made the new name last (a sync
        // that fails puts the earlier file back and fails the write).
        if (SUCCEEDED(hr)) {
            const DWORD placed = platform::sys::MoveIntoPlace(temp_, target_);
            if (placed == ERROR_SUCCESS)
                temp_.clear();
            else
                hr = FileLayerError(placed);
        }
    } else {
        hr = S_OK;
    }
    ReleaseFiles();
    finishResult_ = hr;
    return hr;
}

void WriterFile::ReleaseFiles()
{
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    if (tempFd_ >= 0) ::close(tempFd_);
    if (targetFd_ >= 0) ::close(targetFd_);
    tempFd_ = targetFd_ = -1;
}

} // namespace platform::storage::detail

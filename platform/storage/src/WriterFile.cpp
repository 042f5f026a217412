#include "WriterFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gsf/gsf-outfile-msole.h>

#include "ElementNames.h"
#include "platform/storage/StorageErrors.h"
#include "platform/storage/WriteFaults.h"
#include "platform/sys/Files.h"

namespace platform::storage::detail {

namespace {

HRESULT WriteError(int err) { return StgErrorFromErrno(err, IoDirection::Write); }

// "/a/b/c.kjf" -> "c.kjf".
std::string BaseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the rename itself survive a crash.
void SyncDirectory(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

WriterFile::~WriterFile()
{
    Finish(false);
}

HRESULT WriterFile::Start(const std::string& target)
{
    EnsureGsf();
    target_ = target;
    const std::string dir = platform::sys::DirectoryOf(target);
    struct stat st {};
    if (target.empty() || target.back() == '/') return STG_E_INVALIDNAME;
    if (::stat(dir.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? STG_E_PATHNOTFOUND : WriteError(errno);
    if (!S_ISDIR(st.st_mode)) return STG_E_PATHNOTFOUND;

    if (::stat(target.c_str(), &st) == 0) {
        // Only a plain file is replaced, never a folder or a device.
        if (!S_ISREG(st.st_mode)) return STG_E_ACCESSDENIED;
        if (::access(target.c_str(), W_OK) != 0) return STG_E_ACCESSDENIED;
        // Held until the new file is in place, so nobody reads or writes the
        // old one meanwhile, and a target someone holds is refused.
        targetFd_ = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        if (targetFd_ < 0) return WriteError(errno);
        if (::flock(targetFd_, LOCK_EX | LOCK_NB) != 0) return WriteError(errno);
    } else if (errno != ENOENT) {
        return WriteError(errno);
    }

    static std::atomic<unsigned> counter{0};
    const std::string stem = dir + "/." + BaseName(target) + ".beacon-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; tempFd_ < 0; ++attempt) {
        std::string name = stem + std::to_string(counter++);
        tempFd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (tempFd_ >= 0) {
            temp_ = std::move(name);
        } else if (errno != EEXIST || attempt > 100) {
            return WriteError(errno);
        }
    }
    ::flock(tempFd_, LOCK_EX | LOCK_NB);

    sink_ = std::make_unique<FdSink>(tempFd_);
    sinkOutput_ = GsfRef<GsfOutput>(NewFdOutput(sink_.get()));
    GsfOutfile* root = gsf_outfile_msole_new(sinkOutput_.get());
    if (!root) return STG_E_CANTSAVE;
    auto node = std::make_unique<WriterNode>();
    node->output = GsfRef<GsfOutput>(GSF_OUTPUT(root));
    node->isStorage = true;
    nodes_.push_back(std::move(node));
    return S_OK;
}

HRESULT WriterFile::AddChild(WriterNode* parent, const std::string& name, bool isStorage, WriterNode*& child)
{
    child = nullptr;
    if (openStream_) CloseNode(openStream_);
    if (FAILED(MediumError())) return MediumError();
    GsfOutput* output = gsf_outfile_new_child(GSF_OUTFILE(parent->output.get()), name.c_str(), isStorage);
    if (!output) return FAILED(MediumError()) ? MediumError() : STG_E_CANTSAVE;
    auto node = std::make_unique<WriterNode>();
    node->parent = parent;
    node->path = parent->path.empty() ? name : parent->path + "/" + name;
    node->output = GsfRef<GsfOutput>(output);
    node->isStorage = isStorage;
    child = node.get();
    nodes_.push_back(std::move(node));
    parent->children.push_back(child);
    parent->foldedChildNames.insert(FoldedElementName(name));
    if (!isStorage) openStream_ = child;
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
    // libgsf writes a big stream's last block, or the root's tables, here.
    if (!gsf_output_close(node->output.get()) && SUCCEEDED(hr)) {
        hr = FAILED(MediumError()) ? MediumError() : STG_E_WRITEFAULT;
    }
    node->closed = true;
    if (openStream_ == node) openStream_ = nullptr;
    return hr;
}

HRESULT WriterFile::CloseOutputs()
{
    HRESULT hr = Root() ? CloseNode(Root()) : S_OK;
    if (sinkOutput_ && !gsf_output_is_closed(sinkOutput_.get()) && !gsf_output_close(sinkOutput_.get()) && SUCCEEDED(hr)) {
        hr = FAILED(MediumError()) ? MediumError() : STG_E_WRITEFAULT;
    }
    if (FAILED(MediumError())) hr = MediumError();
    return hr;
}

HRESULT WriterFile::Finish(bool keep)
{
    if (finished_) return finishResult_;
    finished_ = true;
    HRESULT hr = CloseOutputs();
    if (keep) {
        // An injected failure of the medium at the end drops the new file,
        // as a real one does.
        if (const HRESULT injected = InjectedWriteFault(WriteStep::CloseFile, target_); FAILED(injected)) hr = injected;
        if (SUCCEEDED(hr) && ::fsync(tempFd_) != 0) hr = WriteError(errno);
        if (SUCCEEDED(hr) && ::rename(temp_.c_str(), target_.c_str()) != 0) hr = WriteError(errno);
        if (SUCCEEDED(hr)) {
            temp_.clear();
            SyncDirectory(platform::sys::DirectoryOf(target_));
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

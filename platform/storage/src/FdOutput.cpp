/*
 * Gives libgsf an output class whose writes end in pwrite on a descriptor. NewFdOutput makes the
 * object and attaches the FdSink; libgsf then calls back into the functions set in
 * FdOutputClassInit, and write and close go on to the sink. The sink gathers adjoining writes in
 * one buffer and sends them out when a write lands elsewhere, when the buffer fills or on Flush.
 * Its first error stays and stops all further writing.
 */
#include "FdOutput.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/storage/StorageErrors.h"

namespace platform::storage::detail {

namespace {

constexpr std::size_t c_bufferBytes = 64 * 1024;

// The base must stay the first member: libgsf sees only a GsfOutput pointer, which SinkOf casts
// back to this type.
struct FdOutput {
    GsfOutput base;
    FdSink* sink;
};

struct FdOutputClass {
    GsfOutputClass base;
};

FdSink* SinkOf(GsfOutput* output) { return reinterpret_cast<FdOutput*>(output)->sink; }

gboolean FdOutputWrite(GsfOutput* output, size_t sizeBytes, const guint8* data)
{
    // The base class moves cur_offset on after a successful write.
    if (SinkOf(output)->Write(static_cast<std::uint64_t>(output->cur_offset), data, sizeBytes)) return TRUE;
    return gsf_output_set_error(output, 0, "%s", StgErrorText(SinkOf(output)->Error()).c_str());
}

gboolean FdOutputSeek(GsfOutput*, gsf_off_t, GSeekType)
{
    // Writes go to cur_offset, which the base class keeps.
    return TRUE;
}

gboolean FdOutputClose(GsfOutput* output)
{
    return SinkOf(output)->Flush() ? TRUE : FALSE;
}

void FdOutputClassInit(gpointer klass, gpointer)
{
    auto* outputClass = static_cast<GsfOutputClass*>(klass);
    outputClass->Write = FdOutputWrite;
    outputClass->Seek = FdOutputSeek;
    outputClass->Close = FdOutputClose;
}

GType FdOutputType()
{
    // GLib takes a type name once per process, so the registration sits in a static that is
    // initialised a single time even when threads race here.
    static const GType type = [] {
        GTypeInfo info{};
        info.class_size = sizeof(FdOutputClass);
        info.class_init = FdOutputClassInit;
        info.instance_size = sizeof(FdOutput);
        return g_type_register_static(GSF_OUTPUT_TYPE, "BeaconStorageFdOutput", &info, GTypeFlags(0));
    }();
    return type;
}

} // namespace

bool FdSink::Write(std::uint64_t offset, const void* data, std::size_t sizeBytes)
{
    if (FAILED(error_)) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // With 4 bytes held from offset 512, a write at 516 is appended, while one at 0 first sends
    // the held bytes out.
    if (!buffer_.empty() && offset != bufferOffset_ + buffer_.size() && !Flush()) return false;
    if (sizeBytes >= c_bufferBytes) return Flush() && WriteThrough(offset, bytes, sizeBytes);
    if (buffer_.empty()) bufferOffset_ = offset;
    buffer_.insert(buffer_.end(), bytes, bytes + sizeBytes);
    return buffer_.size() < c_bufferBytes || Flush();
}

bool FdSink::Flush()
{
    if (FAILED(error_)) return false;
    if (buffer_.empty()) return true;
    const bool ok = WriteThrough(bufferOffset_, buffer_.data(), buffer_.size());
    // Emptied after a failure too: error_ is set by then, so these bytes would not be sent again.
    buffer_.clear();
    return ok;
}

bool FdSink::WriteThrough(std::uint64_t offset, const std::uint8_t* data, std::size_t sizeBytes)
{
    while (sizeBytes > 0) {
        const ssize_t n = ::pwrite(fd_, data, sizeBytes, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing without an error is a full medium too.
            error_ = n < 0 ? StgErrorFromErrno(errno, IoDirection::Write) : STG_E_MEDIUMFULL;
            return false;
        }
        data += n;
        offset += static_cast<std::uint64_t>(n);
        sizeBytes -= static_cast<std::size_t>(n);
    }
    return true;
}

GsfOutput* NewFdOutput(FdSink* sink)
{
    auto* output = static_cast<FdOutput*>(g_object_new(FdOutputType(), nullptr));
    output->sink = sink;
    return &output->base;
}

} // namespace platform::storage::detail

#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <new>

namespace velcom32 {

// A zero-filled buffer for `bytes` whose end touches a page the process may
// not touch, so a driver writing past the room it was given faults at once.
class GuardedBuffer {
public:
    explicit GuardedBuffer(std::size_t bytes)
    {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t rounded = (bytes + page - 1) / page * page;
        size_ = rounded + page;
        base_ = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base_ == MAP_FAILED) {
            throw std::bad_alloc();
        }
        ::mprotect(static_cast<char*>(base_) + rounded, page, PROT_NONE);
        data_ = static_cast<char*>(base_) + (rounded - bytes);
    }
    ~GuardedBuffer() { ::munmap(base_, size_); }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    char* Data() const { return data_; }

private:
    void* base_ = nullptr;
    std::size_t size_ = 0;
    char* data_ = nullptr;
};

} // namespace velcom32

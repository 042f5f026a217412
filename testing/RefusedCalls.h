#pragma once
// A medium that lacks a kind of file call, for a process of a test's own
// (a forked child): from RefuseCalls on, the kernel answers each call of
// that kind with the errno given, as the medium would (FAT refuses hard
// links and changes of mode or owner with EPERM; a FUSE file system whose
// server has no such call answers ENOSYS; a share EOPNOTSUPP), while every
// other call runs. The refusal cannot be taken back: never call it in the
// test's own process. Header only.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace beacon::testing {

enum class FileCall {
    Link,        // a hard link
    ChangeMode,  // chmod, fchmod and their kin
    ChangeOwner, // chown, fchown and their kin
};

// Makes each call of the given kinds answer its errno in this process and
// the processes it starts: whether it took.
inline bool RefuseCalls(const std::vector<std::pair<FileCall, int>>& refused)
{
#if defined(__x86_64__)
    std::vector<std::pair<long, int>> numbers;
    for (const auto& [call, err] : refused) {
        switch (call) {
        case FileCall::Link:
            numbers.insert(numbers.end(), {{SYS_link, err}, {SYS_linkat, err}});
            break;
        case FileCall::ChangeMode:
            numbers.insert(numbers.end(), {{SYS_chmod, err}, {SYS_fchmod, err}, {SYS_fchmodat, err}, {452, err}});
            break;
        case FileCall::ChangeOwner:
            numbers.insert(numbers.end(), {{SYS_chown, err}, {SYS_fchown, err}, {SYS_lchown, err}, {SYS_fchownat, err}});
            break;
        }
    }
    std::vector<sock_filter> filter{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const auto& [number, err] : numbers) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(number), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(err) & SECCOMP_RET_DATA)));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    static_cast<void>(refused);
    return false;
#endif
}

} // namespace beacon::testing

#pragma once
// Takes from the calling thread, while the object lives, the superuser's
// power to pass over file permissions, so that they bind the thread as they
// bind any user (tests run as root on the build machines). A thread without
// that power loses nothing.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace beacon::testing {

class PermissionsBindThisThread {
public:
    PermissionsBindThisThread()
    {
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        for (unsigned cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        ok_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~PermissionsBindThisThread()
    {
        if (ok_) ::syscall(SYS_capset, &header_, saved_);
    }
    PermissionsBindThisThread(const PermissionsBindThisThread&) = delete;
    PermissionsBindThisThread& operator=(const PermissionsBindThisThread&) = delete;
    bool Ok() const { return ok_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool ok_ = false;
};

} // namespace beacon::testing

#pragma once
// A process-wide object that is never destroyed: for the statics a module's
// objects still use in their destructors. A client may keep such an object
// in a static of its own made before ours; at exit it then dies after our
// statics would have, and must find them alive. The object's own memory is
// left for the operating system to reclaim.
#include <new>
#include <utility>

namespace platform::sys {

template <class T>
class NeverDestroyed {
public:
    template <class... Args>
    explicit NeverDestroyed(Args&&... args)
    {
        ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
    }
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;

    T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

} // namespace platform::sys

#pragma once
// libgsf set up once per process, before its first use by this layer, and
// references to its objects held the RAII way.
#include <glib-object.h>

namespace platform::storage::detail {

void EnsureGsf();

// One reference to a GObject, dropped on destruction.
template <typename T>
class GsfRef {
public:
    GsfRef() = default;
    explicit GsfRef(T* object) : object_(object) {}
    ~GsfRef() { reset(); }
    GsfRef(GsfRef&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    GsfRef& operator=(GsfRef&& other) noexcept
    {
        if (this != &other) {
            reset();
            object_ = other.object_;
            other.object_ = nullptr;
        }
        return *this;
    }
    GsfRef(const GsfRef&) = delete;
    GsfRef& operator=(const GsfRef&) = delete;

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset()
    {
        if (object_) g_object_unref(object_);
        object_ = nullptr;
    }

private:
    T* object_ = nullptr;
};

} // namespace platform::storage::detail

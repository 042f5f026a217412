#pragma once
// A size of two values in the caller's units (the printed reports use inches).
template <class T>
struct CQSize {
    T cx{};
    T cy{};
};

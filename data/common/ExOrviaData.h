#pragma once
// Exceptions of the data stores, thrown by value and caught by reference
// inside a store; every interface method turns them into its HRESULT.
#include <cstdint>

#include "VelUtilities/ExOrvia.h"

// A data store's failure: the result code and two further values the thrower may fill.
class ExOrviaData : public ExOrvia {
public:
    explicit ExOrviaData(HRESULT code, std::int32_t value1 = 0, std::int32_t value2 = 0)
        : ExOrvia(code), value1_(value1), value2_(value2)
    {}
    std::int32_t Value1() const { return value1_; }
    std::int32_t Value2() const { return value2_; }

private:
    std::int32_t value1_;
    std::int32_t value2_;
};

// An output array could not be allocated from the task allocator.
class ExOutOfMemory : public ExOrviaData {
public:
    ExOutOfMemory() : ExOrviaData(E_OUTOFMEMORY) {}
};

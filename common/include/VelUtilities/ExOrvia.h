#pragma once
// Base of every exception the system's modules throw inside themselves: it
// carries one 32-bit result code in HRESULT layout. Thrown by value, caught by
// reference; each module derives its own exception classes from it.
#include "platform/com/HResult.h"

class ExOrvia {
public:
    explicit ExOrvia(HRESULT code) : code_(code) {}
    virtual ~ExOrvia();
    virtual HRESULT GetCode() const { return code_; }

private:
    HRESULT code_;
};

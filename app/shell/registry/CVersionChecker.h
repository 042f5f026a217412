#pragma once
// The start-up check that every file the installation listed under the
// machine key "Versions" still has the file version recorded for it.
#include "app/shell/registry/CVersionInfo.h"

struct S_APP_CONTEXT;

class CVersionChecker {
public:
    explicit CVersionChecker(S_APP_CONTEXT* context) : context_(context) {}
    virtual ~CVersionChecker() = default;

    // TRUE when each listed file, in enumeration order, has exactly the
    // recorded version text. The first difference writes the line
    // "<path>  <file version> - <recorded>" under "Invalid Version" and raises
    // ExVersion 0; a file that cannot be read raises its ExVersion; a missing
    // "Versions" key raises ExRegistry 0xCF1F0005. An empty key passes.
    BOOL Check();

private:
    S_APP_CONTEXT* context_;
};

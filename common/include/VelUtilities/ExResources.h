#pragma once
// Thrown when a satellite bundle cannot be loaded (codes in GenErrors.h).
#include "VelUtilities/ExOrvia.h"

class ExResources : public ExOrvia {
public:
    using ExOrvia::ExOrvia;
    ~ExResources() override;
};

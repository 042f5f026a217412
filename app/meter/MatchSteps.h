#pragma once
// The settings match chain's steps, in the order they run.
#include "app/meter/CMatchOperation.h"

#include <memory>
#include <vector>

std::vector<std::unique_ptr<CMatchOperation>> MakeMatchSteps(S_APP_CONTEXT* context);

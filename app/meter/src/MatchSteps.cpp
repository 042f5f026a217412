#include "app/meter/MatchSteps.h"

#include "app/meter/CMatchBgTargets.h"
#include "app/meter/CMatchDateTime.h"
#include "app/meter/CMatchEvents.h"
#include "app/meter/CMatchInsulins.h"
#include "app/meter/CMatchTimeBlocks.h"

std::vector<std::unique_ptr<CMatchOperation>> MakeMatchSteps(S_APP_CONTEXT* context)
{
    std::vector<std::unique_ptr<CMatchOperation>> steps;
    steps.push_back(std::make_unique<CMatchTimeBlocks>(context));
    steps.push_back(std::make_unique<CMatchInsulins>(context));
    steps.push_back(std::make_unique<CMatchBgTargets>(context));
    steps.push_back(std::make_unique<CMatchEvents>(context));
    steps.push_back(std::make_unique<CMatchDateTime>(context));
    return steps;
}

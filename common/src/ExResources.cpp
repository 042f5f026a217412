/*
 * Defines the destructor of ExResources out of line, as the default one.
 */
#include "VelUtilities/ExResources.h"

ExResources::~ExResources() = default;

/*
 * Gives the destructor of ExReport its one out-of-line definition, the default.
 */
#include "VelReport/ExReport.h"

ExReport::~ExReport() = default;

/*
 * Gives the validation exception's virtual destructor its single out-of-line definition.
 */
#include "reports/grid/src/ExBGRecordValidation.h"

ExBGRecordValidation::~ExBGRecordValidation() = default;

// The out-of-line destructor anchors the exception's type information in
// VelUtilities, so every module catches the same type.
#include "VelUtilities/ExOrvia.h"

ExOrvia::~ExOrvia() = default;

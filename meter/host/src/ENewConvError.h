#pragma once
// A text of the wrong length handed to one of the list add methods.
#include "HostException.h"

namespace velcom32 {

inline constexpr char kConversionErrorText[] = "Conversion error!!";

class ENewConvError : public HostException {
public:
    ENewConvError() : HostException(kConversionErrorText) {}
};

} // namespace velcom32

#pragma once
// Shows a message of the entry points through the user-message hook; a
// process without a handler gets it in the error log instead, so that no
// refusal goes unnoticed.
#include <string>

namespace VelKjfConv {

void TellUser(const std::string& text);

} // namespace VelKjfConv

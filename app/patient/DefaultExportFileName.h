#pragma once
// The name an export offers first: the first name's first character and the
// last name, cut after the eighth character (each character counts one,
// whatever its length in bytes). Characters that cannot stand in a file name
// ('/', NUL, and \ : * ? " < > |) and a leading dot become '_', so a
// patient's name can neither send the file into another folder nor hide it.
#include <string>

std::string DefaultExportFileName(const std::string& firstName, const std::string& lastName);

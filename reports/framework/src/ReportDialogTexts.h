#pragma once
// Texts of the report library's dialogs, laid out in code: the satellite's
// "dialogs/<template id>.txt" table by control id (the caption under the
// template id itself).
#include <cstdint>
#include <map>
#include <string>

namespace VelReport {

class ReportDialogTexts {
public:
    explicit ReportDialogTexts(unsigned templateId);
    // The text of `controlId`; empty when the table or the satellite lacks it.
    std::string Text(unsigned controlId) const;

private:
    std::map<std::uint32_t, std::string> texts_;
};

} // namespace VelReport

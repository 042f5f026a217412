#pragma once
// The model of the module's printed reports: the report library's model
// with the report's name in the module's language and a title made of that
// name and the module's title part.
#include "VelReport/CReportCommon.h"

#include <cstdint>

class CReportCommonBlockList : public CReportCommon {
public:
    // `nameId`: the module string of the report's name.
    explicit CReportCommonBlockList(std::uint32_t nameId) : nameId_(nameId) {}

    // The locale strings, then the library model's objects.
    virtual void InitializeReport();
    // The report library follows the module's locale; the name is read again.
    virtual void InitializeLocaleStrings();
    // Format 105 of the name and string 104.
    std::optional<std::string> GetTitle() const override;

private:
    std::uint32_t nameId_;
};

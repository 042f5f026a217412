#pragma once
// The report model of the printed meter data review: the report framework's
// model over the patient of the staging, titled with the program's strings
// 61378 and 61379 through 61380.
#include "app/shell/frame/AppContext.h"

#include "VelReport/CReportCommon.h"

#include <optional>
#include <string>

class CReportCommonMeterDataReview : public CReportCommon {
public:
    enum { IDS_TITLE_FIRST = 61378, IDS_TITLE_SECOND = 61379, IDS_TITLE_PATTERN = 61380 };

    explicit CReportCommonMeterDataReview(const S_APP_CONTEXT* context) : context_(context) {}

    // Creates the model's system-data and measurement objects; COM errors go on.
    virtual void InitModel() { Initialize(); }
    std::optional<std::string> GetTitle() const override;

private:
    const S_APP_CONTEXT* context_;
};

#pragma once
// One row of a legend: the chart element's bit, its picture (one reference
// held) and its caption (a copy; none at all is allowed). Copies share the
// picture and copy the caption. Rows order by their bit.
#include "VelGridReports/VelGridReports.h"
#include "platform/com/ComPtr.h"
#include "platform/oleobjects/OlePicture.h"

#include <optional>
#include <string>

class CLegendEntry {
public:
    CLegendEntry(VELGRIDREPORTSLib::_E_LEGEND_OBJECT bit, platform::com::ComPtr<IPicture> picture,
                 std::optional<std::string> caption)
        : bit_(bit), picture_(std::move(picture)), caption_(std::move(caption))
    {}
    virtual ~CLegendEntry() = default;
    CLegendEntry(const CLegendEntry&) = default;
    CLegendEntry& operator=(const CLegendEntry&) = default;

    VELGRIDREPORTSLib::_E_LEGEND_OBJECT Bit() const { return bit_; }
    IPicture* Picture() const { return picture_.Get(); }
    // The caption's text; empty when the row has none.
    const std::string& Caption() const { return caption_ ? *caption_ : kNone; }
    bool HasCaption() const { return caption_.has_value(); }

    bool operator<(const CLegendEntry& other) const { return bit_ < other.bit_; }

private:
    static inline const std::string kNone;

    VELGRIDREPORTSLib::_E_LEGEND_OBJECT bit_;
    platform::com::ComPtr<IPicture> picture_;
    std::optional<std::string> caption_;
};

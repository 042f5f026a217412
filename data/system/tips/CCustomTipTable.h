/*
 * Declares the database-backed form of CCustomTips and the id range from which new tips get their
 * numbers.
 */
#pragma once
// Custom tips in the table CUSTOM_TIP_MESSAGES: columns CustomTipMessagesID
// (key), TipMessageID, TipText.
#include <limits>

#include "tips/CCustomTips.h"

namespace OrviaData {

class CCustomTipTable final : public CCustomTips {
public:
    // Must agree with CStandardTips::c_firstCustomTipId, by which CTipTexts tells custom ids from
    // standard ones.
    static constexpr std::int32_t c_firstTipId = 100;
    static constexpr std::int32_t c_lastTipId = std::numeric_limits<std::int32_t>::max();

    HRESULT GetAll(std::vector<Tip>& tips) override;
    HRESULT GetText(std::int32_t id, std::optional<std::string>& text) override;
    HRESULT Add(const std::string& text, std::int32_t& id) override;
    HRESULT Update(std::int32_t id, const std::string& text) override;
    HRESULT Delete(std::int32_t id) override;
};

} // namespace OrviaData

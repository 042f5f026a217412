#pragma once
// Where custom tips are kept.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VelOrviaData/VelOrviaDataTypes.h"

namespace OrviaData {

class CCustomTips {
public:
    struct Tip {
        std::int32_t id;
        std::string text;
    };
    virtual ~CCustomTips() = default;
    // Every custom tip in ascending id order.
    virtual HRESULT GetAll(std::vector<Tip>& tips) = 0;
    // The text of one tip; nothing (and S_OK) when no tip has that id.
    virtual HRESULT GetText(std::int32_t id, std::optional<std::string>& text) = 0;
    // Stores a new tip and gives its id, one never given before.
    virtual HRESULT Add(const std::string& text, std::int32_t& id) = 0;
    // E_ODT_RECORD_NOT_FOUND when no tip has that id.
    virtual HRESULT Update(std::int32_t id, const std::string& text) = 0;
    virtual HRESULT Delete(std::int32_t id) = 0;
};

} // namespace OrviaData

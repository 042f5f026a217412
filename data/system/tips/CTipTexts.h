#pragma once
// The tips area of the system data object: the fourteen standard tips (texts
// in the user's language from the satellite bundle, in other languages from
// the module's own table) and the user's custom tips (ids 100 and up, kept in
// the database; reached here through CCustomTips).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "locale/SatelliteText.h"
#include "tips/CCustomTips.h"

namespace OrviaData {

class CTipTexts {
public:
    struct Tip {
        std::int32_t id;
        VELORVIADATALib::_E_TIP_MSG kind;
        std::optional<std::string> text; // nothing: a custom id without tip
    };
    using Translation = std::array<std::optional<std::string>, 4>;

    // The process-wide map of standard tip ids to their strings: built by the
    // system data object's initialisation, dropped with the last such object.
    static void BuildTipMap();
    static void ReleaseTipMap();

    // Standard tips (current language) then custom tips, each in ascending id order.
    HRESULT GetAllTips(const TextLookup& texts, CCustomTips& custom, std::vector<Tip>& tips);
    // The text of each id: standard (below 100) in the current language, custom otherwise.
    HRESULT GetTipsText(const TextLookup& texts, CCustomTips& custom, std::vector<Tip>& tips);
    // Texts of each id in four languages; on failure the texts filled before stay.
    HRESULT GetTipsTranslations(const std::array<std::int32_t, 4>& locales, CCustomTips& custom,
                                const std::vector<std::int32_t>& ids, std::vector<Translation>& texts);
    HRESULT AddTip(CCustomTips& custom, const std::optional<std::string>& text, std::int32_t& id);
    HRESULT UpdateTip(CCustomTips& custom, std::int32_t id, VELORVIADATALib::_E_TIP_MSG kind,
                      const std::optional<std::string>& text);
    HRESULT DeleteTip(CCustomTips& custom, std::int32_t id);

private:
    static std::string StandardText(const TextLookup& texts, std::uint32_t stringId);
};

} // namespace OrviaData

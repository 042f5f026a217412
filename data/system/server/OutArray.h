#pragma once
// An array of interface records being filled for an [out] parameter: freed
// with every text already in it unless handed out, so that no failure
// leaves a partly filled array behind.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "VelOrviaData/VelOrviaData.h"
#include "server/ComHelpers.h"

namespace OrviaData {

inline void FreeTexts(VELORVIADATALib::_S_EVENT& r) { SysFreeString(r.pszEventName); }
inline void FreeTexts(VELORVIADATALib::_S_INSULIN& r)
{
    SysFreeString(r.pszInsName);
    SysFreeString(r.pszInsAbbr);
}
inline void FreeTexts(VELORVIADATALib::_S_TIP_MSG& r) { SysFreeString(r.pszText); }
inline void FreeTexts(VELORVIADATALib::_S_MEAS_CATEGORY& r) { SysFreeString(r.pszMeasName); }
inline void FreeTexts(VELORVIADATALib::_S_CARB_INFO& r)
{
    SysFreeString(r.pszName);
    SysFreeString(r.pszAbbr);
}
inline void FreeTexts(VELORVIADATALib::_S_PHYSICIAN_INFO& r)
{
    for (BSTR text : {r.pszTitle, r.pszFirstName, r.pszLastName, r.pszAddrLine1, r.pszAddrLine2, r.pszCity,
                      r.pszStateOrProv, r.pszPostalCode, r.pszPhone, r.pszEmergPhone, r.pszFax, r.pszEmail})
        SysFreeString(text);
}
inline void FreeTexts(VELORVIADATALib::_S_REPORT_INFO_MINI& r) { SysFreeString(r.pszRptGUID); }
inline void FreeTexts(VELORVIADATALib::_S_MY_ORVIA_ITEM&) {}

template <class T>
class OutArray {
public:
    // The most records a list hands out: its count travels as a 16-bit number.
    static constexpr std::size_t c_maxCount = std::numeric_limits<std::int16_t>::max();

    // Throws ExOrviaData(E_ODT_DATABASE_ERR) for more than c_maxCount records
    // (only stored rows can make a list that long), never handing out a
    // wrapped count.
    explicit OutArray(std::size_t n) : items_(NewTaskArray<T>(CheckedCount(n))), count_(n) {}
    ~OutArray()
    {
        if (!items_) return;
        for (std::size_t i = 0; i < count_; ++i) FreeTexts(items_[i]);
        CoTaskMemFree(items_);
    }
    OutArray(const OutArray&) = delete;
    OutArray& operator=(const OutArray&) = delete;

    T& operator[](std::size_t i) { return items_[i]; }
    // Hands the array to the caller.
    void Release(T** out, std::int16_t* count)
    {
        *out = items_;
        *count = static_cast<std::int16_t>(count_);
        items_ = nullptr;
    }

private:
    static std::size_t CheckedCount(std::size_t n)
    {
        if (n > c_maxCount) throw ExOrviaData(VELORVIADATALib::E_ODT_DATABASE_ERR);
        return n;
    }

    T* items_;
    std::size_t count_;
};

} // namespace OrviaData

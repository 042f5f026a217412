/*
 * Every object the factory makes shares one World, so a test sets failure codes and reads records
 * without holding the object that the tested code created. The constructor empties World and then
 * registers Create for the class id; the destructor registers null in its place. Create and
 * GetDateTimeForRange look up their failure codes on each call, so a test can change a code
 * between calls.
 */
#include "FakeSystemData.h"

#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/sys/Clock.h"
#include "time/CDateRange.h"

using namespace VELORVIADATALib;

namespace {

struct World {
    std::vector<std::uint32_t> locales;
    HRESULT rangeFailure = S_OK;
    HRESULT creationFailure = S_OK;
    int rangeCalls = 0;
};

World& TheWorld()
{
    static World world;
    return world;
}

class CoFakeSystemData : public platform::com::ComObjectRoot, public ILocale, public IDateTimeRange, public IInsulins {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CoFakeSystemData, ILocale, IDateTimeRange, IInsulins>();
    }

    HRESULT SetLocale(std::uint32_t locale) override
    {
        TheWorld().locales.push_back(locale);
        return S_OK;
    }

    HRESULT GetDateTimeForRange(_E_DATE_RANGE range, DATE* start, DATE* end) override
    {
        // Counted before the failure check, so calls answered with the set error count too.
        ++TheWorld().rangeCalls;
        // FAILED holds only for negative codes, so a success code such as S_FALSE still leads to
        // the computation. On failure start and end stay unwritten.
        if (FAILED(TheWorld().rangeFailure)) return TheWorld().rangeFailure;
        const SYSTEMTIME now = platform::sys::GetLocalTime();
        const OrviaData::CDateRange::LocalTime local{now.wYear, now.wMonth,  now.wDay,
                                                     now.wHour, now.wMinute, now.wSecond};
        return OrviaData::CDateRange::GetDateTimeForRange(range, local, *start, *end);
    }

    // Only the conversion of old insulins: the first unknown insulin became Humalog.
    HRESULT ConvertOldInsulin(_E_INSULIN* insulin) override
    {
        if (*insulin == INSULIN_UNK_ONE) *insulin = INSULIN_HUMALOG;
        return S_OK;
    }
    HRESULT GetAllInsulins(_S_INSULIN**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetInsulinName(_E_INSULIN, BSTR*, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetTesseraMeterSpecificInsulins(_S_INSULIN**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT IsTesseraSupportedInsulin(_E_INSULIN) override { return E_NOTIMPL; }
};

HRESULT Create(IUnknown* outer, REFIID iid, void** object)
{
    // Refused before the set failure is looked at, so an outer object gets CLASS_E_NOAGGREGATION
    // whatever FailCreation was given.
    if (outer) return CLASS_E_NOAGGREGATION;
    if (FAILED(TheWorld().creationFailure)) return TheWorld().creationFailure;
    return platform::com::CreateComInstance<CoFakeSystemData>(nullptr, iid, object);
}

} // namespace

FakeSystemData::FakeSystemData()
{
    // World is shared, so a second instance made while one lives would clear the first one's
    // records and codes.
    TheWorld() = World{};
    platform::com::RegisterBuiltinClass(CLSID_CoOrviaData, &Create);
}

FakeSystemData::~FakeSystemData() { platform::com::RegisterBuiltinClass(CLSID_CoOrviaData, nullptr); }

const std::vector<std::uint32_t>& FakeSystemData::Locales() const { return TheWorld().locales; }

void FakeSystemData::FailRanges(HRESULT code) { TheWorld().rangeFailure = code; }

void FakeSystemData::FailCreation(HRESULT code) { TheWorld().creationFailure = code; }

int FakeSystemData::RangeCalls() const { return TheWorld().rangeCalls; }

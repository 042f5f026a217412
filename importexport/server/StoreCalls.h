#pragma once
// Helpers for the filters' calls into the data stores: arrays the stores hand
// out with the task allocator, the strings of a patient record, and the
// conversions between store values and the file's numbers.
#include <cstdint>
#include <new>
#include <string>

#include "VelKjfFormat/FormatError.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelUtilities/ILocale.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"

namespace ImportExport {

// An array the data store allocated for the caller, with the count type of
// the call that hands it out; freed when it goes.
template <class T, class CountType = std::int16_t>
class TaskArray {
public:
    TaskArray() = default;
    TaskArray(const TaskArray&) = delete;
    TaskArray& operator=(const TaskArray&) = delete;
    ~TaskArray() { CoTaskMemFree(data_); }

    T** Address() { return &data_; }
    CountType* Count() { return &count_; }
    // A null array counts as empty whatever count came with it.
    std::size_t Size() const { return data_ && count_ > 0 ? static_cast<std::size_t>(count_) : 0; }
    T& operator[](std::size_t i) const { return data_[i]; }
    T* begin() const { return data_; }
    T* end() const { return data_ + Size(); }

private:
    T* data_ = nullptr;
    CountType count_ = 0;
};

// A patient record read from the store, its strings freed when it goes.
struct StoredPatientInfo : VELMETAPATIENTLib::_S_PATIENT_INFO {
    StoredPatientInfo() : VELMETAPATIENTLib::_S_PATIENT_INFO{} {}
    StoredPatientInfo(const StoredPatientInfo&) = delete;
    StoredPatientInfo& operator=(const StoredPatientInfo&) = delete;
    ~StoredPatientInfo();
};

// The UTF-8 text of a store string (empty for null).
std::string Utf8(BSTR text);

// A single-precision number of the file as the double that prints the same
// (0.1F gives 0.1, not 0.100000001490116), so values keep their decimals.
double FileFloatToDouble(float value);

// The day of the week of an OLE date: 1 Sunday to 7 Saturday.
std::int32_t DayOfWeek(double oleDate);

// A read of the export: S_OK and the store's "nothing there" (0xCFCF0002) go
// on; E_OUTOFMEMORY is thrown as it is, any other failure as FormatError
// E_IMX_FORMAT.
void CheckExportRead(HRESULT hr, const char* what);

// A new object of the system data store (CoOrviaData, CoMeasurement) with
// the filter's locale, asked for interface I. Throws ComError with the
// creation's code; a locale the store cannot load is no failure here (the
// calls that need its texts fail instead).
template <class I>
platform::com::ComPtr<I> CreateSystemObject(REFCLSID clsid, std::uint32_t locale)
{
    platform::com::ComPtr<I> object;
    platform::com::CheckHr(object.CreateInstance(clsid), "system data store object");
    platform::com::ComPtr<::ILocale> language;
    if (SUCCEEDED(object.As(language))) language->SetLocale(locale);
    return object;
}

// The patient object's interface I; throws ComError when it has none.
template <class I>
platform::com::ComPtr<I> Query(IUnknown* object)
{
    platform::com::ComPtr<I> result;
    platform::com::CheckHr(object->QueryInterface(I::Iid, reinterpret_cast<void**>(&result)), "interface");
    return result;
}

// Runs the body of one filter method: the failures raised inside become its
// result (the codec's and the stores' codes as they are).
template <class Body>
HRESULT GuardedCall(Body body)
{
    try {
        return body();
    } catch (const VelKjfFormat::FormatError& e) {
        return e.Code();
    } catch (const platform::com::ComError& e) {
        return e.Code();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception&) {
        return E_UNEXPECTED;
    }
}

// Throws ComError for a failed store call.
inline void CheckStore(HRESULT hr, const char* what) { platform::com::CheckHr(hr, what); }

} // namespace ImportExport

#pragma once
// The base of the printed reports' blocks (meter set-up and patient
// profile): four fonts shared by every block of the module, lines drawn at
// indent levels, labelled rows, and the formatting helpers the blocks share.
// No block keeps data between calls: Draw and Height read the patient and
// the system data afresh. A failed data call or a missing interface throws
// platform::com::ComError, which ends the print operation.
#include "VelReport/CBlock.h"

#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"

#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An array the callee allocated with the task allocator.
struct TaskMemFree {
    void operator()(void* memory) const { CoTaskMemFree(memory); }
};
template <class T>
using TaskArray = std::unique_ptr<T[], TaskMemFree>;

// The patient's insulin records, read with GetInsulinsInfo, freed with their texts.
struct PatientInsulins {
    TaskArray<VELMETAPATIENTLib::_S_PATIENT_INSULIN> records;
    std::int16_t count = 0;
    std::int32_t usesInsulin = 0;
    explicit PatientInsulins(VELMETAPATIENTLib::IPatientInsulins* patient);
    ~PatientInsulins();
    PatientInsulins(const PatientInsulins&) = delete;
    PatientInsulins& operator=(const PatientInsulins&) = delete;
};

class CBlockProfile : public CBlock {
public:
    explicit CBlockProfile(CReportPrinted* report) : CBlock(report) {}

    void DeleteGDIObjects() override;

    // The shared fonts.
    enum class Font { Heading, Text, SubHeading, Section };
    // Makes the font from `dc` on first use and answers its text height.
    static int FontHeight(platform::gdi::CDC* dc, Font font);

    // "start - end" of time block `id` in the patient's time-block records:
    // the end is the next record's start minus a minute (23:59 when that is
    // 0:00); the last record's successor is the first. An id the records
    // lack gives an empty text.
    static std::string FormatTimeBlockRange(VELORVIADATALib::_E_TIME_BLOCK id,
                                            const VELMETAPATIENTLib::_S_TIME_BLOCK* blocks, int count);
    static std::string GetListSeparator();
    // Format 133 of the city, format 134 of the state or province, then the
    // postal code, each only when it is not empty.
    static std::string FormatCityLine(const std::string& city, const std::string& state, const std::string& postalCode);
    static void AppendListItem(std::string& list, const std::string& item, const std::string& separator);

    // `object` as interface I: a missing object or interface throws E_POINTER,
    // any other failure its own code.
    template <class I>
    static platform::com::ComPtr<I> Query(IUnknown* object)
    {
        if (!object) throw platform::com::ComError(E_POINTER, "no data object");
        platform::com::ComPtr<I> itf;
        const HRESULT hr = object->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress());
        if (hr == E_NOINTERFACE || (SUCCEEDED(hr) && !itf)) throw platform::com::ComError(E_POINTER, "no interface");
        platform::com::CheckHr(hr);
        return itf;
    }

protected:
    // Satellite string `id` of the module; format `id` with `inserts`.
    static std::string String(std::uint32_t id);
    static std::string Format(std::uint32_t id, const std::vector<std::string>& inserts);
    // The text of a BSTR the callee allocated, which this frees.
    static std::string Take(BSTR text);

    // The patient object, the system data and the measurement object of the
    // report's model, as interface I.
    template <class I>
    platform::com::ComPtr<I> Patient() const
    {
        return Query<I>(PatientObject().Get());
    }
    template <class I>
    platform::com::ComPtr<I> SystemData() const
    {
        return Query<I>(SystemDataObject().Get());
    }
    template <class I>
    platform::com::ComPtr<I> Measurement() const
    {
        return Query<I>(MeasurementObject().Get());
    }

    // Drawing state of one Draw: the pen position and the font to restore.
    class Pen {
    public:
        Pen(platform::gdi::CDC* dc, const platform::gdi::CRect& rect);
        ~Pen();
        Pen(const Pen&) = delete;
        Pen& operator=(const Pen&) = delete;
        void Use(Font font);
        // A line at indent `level`; an empty text takes no height.
        void Line(int level, const std::string& text);
        // A label at `level` and its value `labelWidth` to its right, on one line.
        void Row(int level, const std::string& label, int labelWidth, const std::string& value);
        int Width(const std::vector<std::string>& texts) const;
        int Y() const { return y_; }

    private:
        platform::gdi::CDC* dc_;
        platform::gdi::CRect rect_;
        int y_;
        int indent_;
        platform::gdi::HFONT previous_;
    };

private:
    platform::com::ComPtr<IUnknown> PatientObject() const;
    platform::com::ComPtr<IUnknown> SystemDataObject() const;
    platform::com::ComPtr<IUnknown> MeasurementObject() const;
};

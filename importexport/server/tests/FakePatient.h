/*
 * Answers the patient interfaces from public fields and copies what is put into it into other
 * fields. The methods that do some work pass through Call, which logs the name and picks the
 * result, so the log shows the order across all interfaces. The remaining methods return E_NOTIMPL
 * and leave no trace in the log. Arrays are handed out in COM task memory, which the receiver has
 * to free. A test sets the fields, runs a filter on the object and then reads the records.
 */
#pragma once
// A patient object that records what a filter puts into it and hands out
// what a test gives it: the interfaces the exchange-file filter uses, with
// a chosen failure for any method by name. It stands in for the patient
// store where the store's own staging is not there, and shows the order
// and the content of the calls.
#include <map>
#include <string>
#include <vector>

#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace ImportExport::testing {

using namespace VELMETAPATIENTLib;

class FakePatient : public platform::com::ComObjectRoot,
                    public IPatient,
                    public ITimeBlocks,
                    public IPersonalGoals,
                    public IPatientInsulins,
                    public IRegimen,
                    public IImportData,
                    public IExportData {
public:
    // An interface has to be listed here as well as inherited, since QueryInterface answers from
    // this map.
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<FakePatient, IPatient, ITimeBlocks, IPersonalGoals, IPatientInsulins,
                                             IRegimen, IImportData, IExportData>();
    }

    // What the test sets.
    bool isNew = true;
    // The key is the exact text a method passes to Call. With failures["PutTarget"] = E_FAIL each
    // PutTarget fails, while a name that matches no method changes nothing.
    std::map<std::string, HRESULT> failures; // method name -> its result
    // One block is held from the start, and its 0.25 of a day is 06:00.
    std::vector<_S_TIME_BLOCK> timeBlocksHeld{{VELORVIADATALib::TMBLK_BEFORE_BFAST, 0.25}};
    std::vector<_S_DIARY_DATA> diaryHeld;

    // What the filter did: method names in call order, and what it put.
    std::vector<std::string> calls;
    std::vector<std::string> infoTexts; // first, last, middle, id, city, postal
    // The start value -1 differs from date 0, so a test can tell a put of 0 from no put at all.
    // usesInsulin starts at -1 for the same reason.
    DATE born = -1;
    std::vector<_S_TIME_BLOCK> timeBlocks;
    // Grows by one with each PutTarget, whereas the time blocks, insulins and regimen are replaced
    // by each put.
    std::vector<_S_TARGET_INFO> targets;
    std::int32_t usesInsulin = -1;
    std::vector<std::pair<int, std::string>> insulins; // type, abbreviation
    std::vector<_S_REGIMEN> regimen;
    std::vector<_S_DIARY_DATA> readings;
    std::vector<_S_PARAM_DATA> parameters;

    // The calls that store something in the patient.
    std::vector<std::string> Stores() const
    {
        std::vector<std::string> out;
        // Comparing at position 0 only tests the prefix. Puts that were told to fail are included,
        // because Call logs the name before it looks up the result, and so are the PutImport
        // methods.
        for (const auto& c : calls)
            if (c.rfind("Put", 0) == 0) out.push_back(c);
        return out;
    }

    // IPatient
    HRESULT GetPatientInfo(_S_PATIENT_INFO* info) override
    {
        *info = {};
        info->pszFirstName = SysAllocString(u"Fake");
        info->pszLastName = SysAllocString(u"Patient");
        // A DATE counts days from 30 December 1899, so 25000 is 11 June 1968. Members not set here
        // are zero or null from the reset above.
        info->dtDateOfBirth = 25000;
        return Call("GetPatientInfo");
    }
    // The test's flag is handed out as 1 or 0, so isNew has to be set before the filter runs.
    HRESULT IsNewPatient(std::int32_t* isNewOut) override
    {
        *isNewOut = isNew;
        return Call("IsNewPatient");
    }
    HRESULT IsThisYou(_S_PATIENT_IDENT*, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT PutPatientInfo(_S_PATIENT_INFO* info) override
    {
        // Only the last put is kept. The texts are converted to strings of their own because the
        // record's pointers belong to the caller. The recording happens before Call, so a put that
        // is told to fail is recorded too.
        infoTexts.clear();
        for (BSTR text : {info->pszFirstName, info->pszLastName, info->pszMiddleInitial, info->pszPatientID,
                          info->pszCity, info->pszPostalCode})
            infoTexts.push_back(platform::com::BstrToUtf8(text));
        born = info->dtDateOfBirth;
        return Call("PutPatientInfo");
    }
    HRESULT Validate(_S_PATIENT_INFO*, _S_PATIENT_INFO_VALIDATION*) override { return E_NOTIMPL; }
    HRESULT GetValidationCriteria(_S_PATIENT_INFO_CRITERIA*) override { return E_NOTIMPL; }

    // ITimeBlocks
    HRESULT GetTimeBlocks(_S_TIME_BLOCK** blocks, std::int16_t* count) override
    {
        *blocks = Copy(timeBlocksHeld);
        *count = static_cast<std::int16_t>(timeBlocksHeld.size());
        return Call("GetTimeBlocks");
    }
    HRESULT PutTimeBlocks(_S_TIME_BLOCK* blocks, std::int16_t count) override
    {
        // Copies the entries, so the caller may release its array afterwards. A count of 0 leaves
        // the list empty.
        timeBlocks.assign(blocks, blocks + count);
        return Call("PutTimeBlocks");
    }
    HRESULT ValidateTimeBlocks(_S_TIME_BLOCK*, _S_TIME_BLOCK_VALIDATION*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT GetValidationCriteria(_S_TIME_BLOCK_CRITERIA*) override { return E_NOTIMPL; }

    // IPersonalGoals
    HRESULT GetAllTargets(_S_TARGET_INFO**, std::int16_t*) override { return E_NOTIMPL; }
    // Gives the same three levels for whatever category is asked, and leaves the category in the
    // record alone.
    HRESULT GetTarget(_S_TARGET_INFO* target) override
    {
        target->dHighLevel = 160;
        target->dLowLevel = 80;
        target->dHypoLevel = 60;
        return Call("GetTarget");
    }
    HRESULT PutTarget(_S_TARGET_INFO* target) override
    {
        targets.push_back(*target);
        return Call("PutTarget");
    }
    HRESULT PutTargets(_S_TARGET_INFO*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT ValidateTargets(_S_TARGET_INFO*, _S_TARGET_INFO_VALIDATION*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT GetValidationCriteria(_E_MEAS_PARAM, _S_TARGET_INFO_CRITERIA*) override { return E_NOTIMPL; }

    // IPatientInsulins
    HRESULT GetInsulinsInfo(std::int32_t* uses, _S_PATIENT_INSULIN** slots, std::int16_t* count) override
    {
        *uses = 0;
        // Hands out three slots without an insulin, numbered 1 to 3 by the loop below, with null
        // abbreviations.
        std::vector<_S_PATIENT_INSULIN> none(3, _S_PATIENT_INSULIN{0, VELORVIADATALib::INSULIN_NONE, nullptr});
        for (std::size_t i = 0; i < none.size(); ++i) none[i].nInsNumber = static_cast<std::int16_t>(i + 1);
        *slots = Copy(none);
        *count = 3;
        return Call("GetInsulinsInfo");
    }
    HRESULT PutInsulinsInfo(std::int32_t uses, _S_PATIENT_INSULIN* slots, std::int16_t count) override
    {
        usesInsulin = uses;
        insulins.clear();
        // Only type and abbreviation are kept. The slot number is not recorded, so a test sees the
        // slots by their position.
        for (int i = 0; i < count; ++i)
            insulins.emplace_back(slots[i].eInsulin, platform::com::BstrToUtf8(slots[i].pszInsAbbr));
        return Call("PutInsulinsInfo");
    }
    HRESULT ValidateInsulinsInfo(_S_PATIENT_INSULIN*, _S_PATIENT_INSULIN_VALIDATION*, std::int16_t) override
    {
        return E_NOTIMPL;
    }
    HRESULT ValidateInsulinsUIInfo(_S_PATIENT_INSULIN*, _S_PATIENT_INSULIN_VALIDATION*, std::int16_t) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetValidationCriteria(_S_PATIENT_INSULIN_CRITERIA*) override { return E_NOTIMPL; }
    HRESULT ValidateTesseraMeterInsulins() override { return E_NOTIMPL; }

    // IRegimen
    HRESULT GetAllRegimenDefaults(_S_REGIMEN** entries, std::int16_t* count) override
    {
        *entries = nullptr;
        *count = 0;
        // The patient holds no regimen: the array is null and the count 0, yet the call succeeds
        // unless the test chose a failure.
        return Call("GetAllRegimenDefaults");
    }
    HRESULT PutAllRegimenDefaults(_S_REGIMEN* entries, std::int16_t count) override
    {
        regimen.assign(entries, entries + count);
        return Call("PutAllRegimenDefaults");
    }
    HRESULT ValidateRegimen(_S_REGIMEN*, _S_REGIMEN_VALIDATION*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT GetValidationCriteria(_S_REGIMEN_CRITERIA*) override { return E_NOTIMPL; }

    // IImportData
    HRESULT MergeImportedData(_E_MERGE) override { return Call("MergeImportedData"); }
    HRESULT PutImportBGMeas(_S_DIARY_DATA* reading) override
    {
        // Call comes first here, unlike in the other puts. A refused reading is therefore missing
        // from `readings`, although the attempt stands in `calls`. PutImportParamMeas works the
        // same way.
        const HRESULT hr = Call("PutImportBGMeas");
        if (SUCCEEDED(hr)) readings.push_back(*reading);
        return hr;
    }
    HRESULT PutImportParamMeas(_S_PARAM_DATA* reading) override
    {
        const HRESULT hr = Call("PutImportParamMeas");
        if (SUCCEEDED(hr)) parameters.push_back(*reading);
        return hr;
    }

    // IExportData
    HRESULT GetExportDiaryData(_E_DATE_RANGE, DATE*, DATE*, _S_DIARY_DATA** data, std::int32_t* count) override
    {
        *data = diaryHeld.empty() ? nullptr : Copy(diaryHeld);
        *count = static_cast<std::int32_t>(diaryHeld.size());
        // The range is ignored and the two dates are not written, so each request gets all the
        // readings held.
        return Call("GetExportDiaryData");
    }
    HRESULT GetExportParamData(_E_DATE_RANGE, DATE*, DATE*, _S_PARAM_DATA** data, std::int32_t* count) override
    {
        *data = nullptr;
        *count = 0;
        return Call("GetExportParamData");
    }

private:
    HRESULT Call(const std::string& name)
    {
        // The name is logged before the lookup, so failed calls appear in the order too.
        calls.push_back(name);
        auto failure = failures.find(name);
        return failure == failures.end() ? S_OK : failure->second;
    }
    // Copies the items member by member, so pointers inside them are shared and not duplicated.
    // The target is raw memory, so T has to be a plain record.
    template <class T>
    static T* Copy(const std::vector<T>& items)
    {
        // Task memory is used because the receiver frees the array with CoTaskMemFree. Room for at
        // least one item is taken, so an empty list does not ask for 0 bytes.
        auto* out = static_cast<T*>(CoTaskMemAlloc(sizeof(T) * (items.empty() ? 1 : items.size())));
        std::copy(items.begin(), items.end(), out);
        return out;
    }
};

// A new fake patient; the test keeps the object to read what it recorded.
inline platform::com::ComPtr<platform::com::ComObject<FakePatient>> NewFakePatient()
{
    platform::com::ComObject<FakePatient>* raw = nullptr;
    platform::com::ComObject<FakePatient>::Create(&raw);
    platform::com::ComPtr<platform::com::ComObject<FakePatient>> fake;
    // Attach takes over the reference behind `raw` and does not add another. The pointer keeps the
    // concrete type, which gives the test access to the recorded fields.
    fake.Attach(raw);
    return fake;
}

} // namespace ImportExport::testing

/*
 * Takes the place of a meter's ISetup and keeps what was written to it for a test to inspect
 * afterwards. Put methods store the arguments the test may check, then go through Call, which logs
 * the method name and looks up the result to return. Get methods answer E_NOTIMPL and leave no
 * entry in the log. The test fills in results and languagesChanged before handing the object over,
 * and reads the other fields once the page has finished.
 */
#pragma once
// A meter's set-up interface that records what a page sends it: each call
// by name in order with the values it carried, and a chosen result for a
// method by name (S_MTR_NOT_SUPPORTED for what a meter lacks). Reads are
// not used by the pages and fail.
#include "VelMeter/MeterInterfaces.h"
#include "platform/com/Bstr.h"
#include "NewComObject.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

#include <map>
#include <string>
#include <vector>

namespace meter_testing {

class RecordingSetup : public platform::com::ComObjectRoot, public VELMETERLib::ISetup {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<RecordingSetup, VELMETERLib::ISetup>();
    }

    // What the test sets.
    std::map<std::string, HRESULT> results;
    // Handed back through the last argument of PutTextLanguages.
    std::int32_t languagesChanged = 0;

    // What the page sent.
    std::vector<std::string> calls;
    std::vector<VELMETERLib::_E_METER_LANGUAGE> textLanguages;
    // Starts as value 0, so the field alone cannot tell whether PutLanguage ran; look for its name
    // in calls.
    VELMETERLib::_E_METER_LANGUAGE language = VELMETERLib::_E_METER_LANGUAGE(0);
    VELMETERLib::_S_METER_OPTIONS options{};
    std::vector<std::pair<VELMETERLib::_E_EVENT, bool>> events; // event, all texts null
    std::vector<VELMETERLib::_S_REGIMEN> regimen;
    std::vector<VELMETERLib::_S_TIME_BLOCK> timeBlocks;
    // Starts at -1, which lets a test tell a missing call from one that sent 0. The same holds for
    // pumpStatus.
    std::int32_t messagesStatus = -1;
    std::int32_t pumpStatus = -1;
    std::vector<VELMETERLib::_S_BASAL_PROFILE> profiles;
    std::int16_t activeProfile = 0;
    std::vector<std::pair<std::int32_t, std::vector<std::string>>> messages; // id, four texts

    HRESULT GetBasalProfiles(VELMETERLib::_S_BASAL_PROFILE**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetBGTargets(double*, double*, double*) override { return E_NOTIMPL; }
    HRESULT GetDateTime(DATE*) override { return E_NOTIMPL; }
    HRESULT GetEvents(VELMETERLib::_E_EVENT**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetInsulinStatus(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT GetInsulinTypes(VELMETERLib::_E_INSULIN**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetTextLanguages(VELMETERLib::_E_METER_LANGUAGE**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetTextMessages(std::uint32_t**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetTimeBlocks(VELMETERLib::_S_TIME_BLOCK**, std::int16_t*) override { return E_NOTIMPL; }
    // Replaces the profiles of an earlier call, so only the last set sent remains. The given array
    // must hold at least n entries.
    HRESULT PutBasalProfiles(VELMETERLib::_S_BASAL_PROFILE* given, std::int16_t n, std::int16_t active) override
    {
        profiles.assign(given, given + n);
        activeProfile = active;
        return Call("PutBasalProfiles");
    }
    // Only the name is logged here; the three target values are dropped, as are those of the date,
    // insulin and time block writes.
    HRESULT PutBGTargets(double, double, double) override { return Call("PutBGTargets"); }
    HRESULT PutDateTime(DATE) override { return Call("PutDateTime"); }
    HRESULT PutEvents(VELMETERLib::_S_EVENT_TEXTS* texts, std::int16_t n) override
    {
        // Entries are added to those of earlier calls: two calls with three events each leave six.
        // Only whether the four text pointers are all null is kept, so nothing here depends on the
        // caller's strings afterwards.
        for (std::int16_t i = 0; i < n; ++i)
            events.emplace_back(texts[i].eEvent,
                                !texts[i].pszText1 && !texts[i].pszText2 && !texts[i].pszText3 && !texts[i].pszText4);
        return Call("PutEvents");
    }
    HRESULT PutInsulinStatus(std::int32_t) override { return Call("PutInsulinStatus"); }
    HRESULT PutInsulinTypes(VELMETERLib::_E_INSULIN*, std::int16_t) override { return Call("PutInsulinTypes"); }
    HRESULT PutLanguage(VELMETERLib::_E_METER_LANGUAGE value) override
    {
        language = value;
        return Call("PutLanguage");
    }
    HRESULT PutMessagesStatus(std::int32_t enabled) override
    {
        messagesStatus = enabled;
        return Call("PutMessagesStatus");
    }
    HRESULT PutMeterOptions(VELMETERLib::_S_METER_OPTIONS* value) override
    {
        options = *value;
        return Call("PutMeterOptions");
    }
    HRESULT PutPumpStatus(std::int32_t enabled) override
    {
        pumpStatus = enabled;
        return Call("PutPumpStatus");
    }
    // Both arrays are read to the same length n, so entry i of regimen and entry i of timeBlocks
    // come from the same position in the call.
    HRESULT PutRegimen(VELMETERLib::_S_REGIMEN* entries, VELMETERLib::_S_TIME_BLOCK* blocks, std::int16_t n) override
    {
        regimen.assign(entries, entries + n);
        timeBlocks.assign(blocks, blocks + n);
        return Call("PutRegimen");
    }
    // The changed flag is written before the result is looked up, so it is set even when the test
    // has chosen a failure.
    HRESULT PutTextLanguages(VELMETERLib::_E_METER_LANGUAGE* languages, std::int16_t n, std::int32_t* changed) override
    {
        textLanguages.assign(languages, languages + n);
        *changed = languagesChanged;
        return Call("PutTextLanguages");
    }
    HRESULT PutTextMessages(VELMETERLib::_S_TIP_MSG_TRANSLATIONS* texts, std::int16_t n) override
    {
        // The texts are converted to UTF-8 copies at once, so they stay readable after the caller
        // frees its strings. Like events, messages grows with each call.
        for (std::int16_t i = 0; i < n; ++i)
            messages.emplace_back(texts[i].nTipMsgID,
                                  std::vector<std::string>{platform::com::BstrToUtf8(texts[i].pszLang1Text),
                                                           platform::com::BstrToUtf8(texts[i].pszLang2Text),
                                                           platform::com::BstrToUtf8(texts[i].pszLang3Text),
                                                           platform::com::BstrToUtf8(texts[i].pszLang4Text)});
        return Call("PutTextMessages");
    }
    HRESULT PutTimeBlocks(VELMETERLib::_S_TIME_BLOCK*, std::int16_t) override { return Call("PutTimeBlocks"); }

private:
    // Logs the name before looking up the result, so a call that is made to fail still appears in
    // calls. Keys must match the method name exactly: with results["PutEvents"] set to E_FAIL,
    // PutEvents returns E_FAIL while PutRegimen, having no entry, returns S_OK.
    HRESULT Call(const char* name)
    {
        calls.emplace_back(name);
        const auto it = results.find(name);
        return it == results.end() ? S_OK : it->second;
    }
};

// The returned pointer is to the concrete object rather than to ISetup, so a test can both pass it
// to a page and read the recorded fields.
inline auto NewRecordingSetup() { return NewComObject<RecordingSetup>(); }

} // namespace meter_testing

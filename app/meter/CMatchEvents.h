#pragma once
// The match step of the diary events: the meter's event list against the
// patient's first 15, the same ids in the same order. Kept for the patient,
// the meter's list is stored; written to the meter, each event goes with
// its name in the program's language.
#include "app/meter/CMatchOperation.h"

#include <cstdint>
#include <vector>

class CMatchEvents : public CMatchOperation {
public:
    // The patient's store keeps at most this many events.
    static constexpr std::size_t kMaxPatientEvents = 15;

    explicit CMatchEvents(S_APP_CONTEXT* context) : CMatchOperation(context) {}

    HRESULT Check(VELMETERLib::ISetup* meter) override;
    HRESULT Apply(VELMETERLib::ISetup* meter) override;
    bool Run(IUnknown* patient, CMeterConnection* connection, QWidget* parent) override;

private:
    std::vector<std::int32_t> meterEvents_; // as the meter lists them, 0 included
    struct EventText {
        std::int32_t event;
        std::string name;
    };
    std::vector<EventText> texts_; // what Apply sends
};

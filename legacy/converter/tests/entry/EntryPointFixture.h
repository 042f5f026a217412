#pragma once
// A test's own older program around the converter's entry points: the
// legacy object model installed on a fixture-generator database, the caller's
// database object with its patient list, and a progress procedure that
// records every step as "code" (or "code:P" when it carries a patient).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CallerDatabase.h"
#include "VelKjfConv/LorantEntryPoints.h"
#include "legacy/objects/tests/LegacyServerFixture.h"

namespace VelKjfConv::testing {

class EntryPointFixture : public legacy::testing::LegacyServerFixture {
protected:
    void SetUp() override
    {
        LegacyServerFixture::SetUp();
        caller.gateway = gateway;
    }

    // Every fixture patient in the list, each in the given state (0 when none given).
    void ListPatients(const std::vector<LONG>& states = {})
    {
        for (std::size_t i = 0; i < patients.size(); ++i)
            caller.patients.emplace_back(PatientObject(patients[i].id), i < states.size() ? states[i] : 0);
    }

    static void Record(void* context, std::uint32_t message, JXCOMOBJLib::IPatient* patient, const std::int32_t* block)
    {
        auto* self = static_cast<EntryPointFixture*>(context);
        EXPECT_EQ(message, kProgressMessage);
        self->steps.push_back(std::to_string(block[kProgressCode]) + (patient != nullptr ? ":P" : ""));
        self->lastBlock.assign(block, block + kProgressValues);
        self->blocks.push_back(self->lastBlock);
        if (self->onStep) self->onStep(block[kProgressCode]);
    }

    std::int32_t Export(const std::string& file, std::int32_t flags, const char* from = "19000101",
                        const char* to = "20991231")
    {
        return LorantExport(&Record, this, file.c_str(), &caller, from, to, flags);
    }

    // The import's outputs, released with the fixture.
    struct Imported {
        std::int32_t patientCount = -1;
        JXCOMOBJLib::tagCODINGENTRY* coding = nullptr;
        std::int32_t codingCount = 0;
        JXCOMOBJLib::tagUNITRANGEENTRY* units = nullptr;
        std::int32_t unitCount = 0;
        JXCOMOBJLib::IPatient** patients = nullptr;
        std::int32_t result = -1;

        JXCOMOBJLib::IPatient* At(int i) const { return patients != nullptr ? patients[i] : nullptr; }
        ~Imported()
        {
            for (int i = 0; patients != nullptr && i < patientCount; ++i)
                if (patients[i] != nullptr) patients[i]->Release();
            CoTaskMemFree(patients);
            CoTaskMemFree(coding);
            CoTaskMemFree(units);
        }
    };

    void Import(const std::string& file, Imported& out)
    {
        out.result = LorantImport(&Record, this, file.c_str(), &out.patientCount, &out.coding, &out.codingCount,
                                  &out.units, &out.unitCount, &caller, &out.patients);
    }

    std::string Steps() const
    {
        std::string text;
        for (const std::string& step : steps) text += (text.empty() ? "" : " ") + step;
        return text;
    }

    CallerDatabase caller;
    std::vector<std::string> steps;
    std::vector<std::int32_t> lastBlock;
    std::vector<std::vector<std::int32_t>> blocks; // the block at each step
    std::function<void(std::int32_t code)> onStep;  // called after each step is recorded
};

inline constexpr std::int32_t kAllSections = 0x7C;

} // namespace VelKjfConv::testing

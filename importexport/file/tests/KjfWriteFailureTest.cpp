// A failure of the writer names the patient storage, the stream and the step
// where it happened, with the structured-storage result, and keeps the
// area's code its callers read.
#include <gtest/gtest.h>

#include "KjfFileFixture.h"
#include "VelKjfFile/FileErrors.h"
#include "VelKjfFile/KjfFileWriter.h"
#include "platform/storage/WriteFaults.h"
#include "testing/TempDir.h"

namespace VelKjfFile::testing {
namespace {

using beacon::testing::TempDir;
using platform::storage::ScopedWriteFault;
using platform::storage::WriteStep;

// Makes the storage layer fail at one chosen step while WriteKjfFile saves two patients and a
// Coding stream, then checks the details of the KjfWriteFailure that comes out. A case pairs the
// place of the fault (step and element) with the report expected from the writer (step, storage,
// stream and code). The injected result must come through unchanged in Result, whereas Code may be
// a translation of it.
struct FailureCase {
    const char* description;
    WriteStep step;
    // Storage and stream are joined by a slash, as in "1/Logbook"; a lone name is a patient
    // storage or a root stream.
    const char* element; // below the root; ignored for the file's own steps
    HRESULT fault;
    // The writer tells apart what the layer does not: a Release fault is reported as ReleaseStream
    // for "1/Logbook" and as ReleaseStorage for "1".
    KjfWriteStep expectedStep;
    const char* storage;
    const char* stream;
    // E_IMX_WRITE for faults in streams, the injected result itself for storages and for closing,
    // and E_IMX_ACCESS_DENIED for the refused file.
    std::int32_t code;
};

class KjfWriteFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(KjfWriteFailureTest, TheFailureNamesStorageStreamAndStep)
{
    const FailureCase& c = GetParam();
    TempDir dir;
    // Has to exist before WriteKjfFile runs; the callback is asked with a step and an element, and
    // S_OK lets that step go on.
    ScopedWriteFault fault([&](WriteStep step, const std::string& element) {
        const bool fileStep = step == WriteStep::CreateFile || step == WriteStep::CloseFile;
        return step == c.step && (fileStep || element == c.element) ? c.fault : S_OK;
    });
    KjfFile file;
    file.patients = {SamplePatient(1), SamplePatient(2)};
    // Two default entries give the writer a Coding stream to create, without which the "root
    // stream" case would not reach its fault.
    file.coding = std::vector<tagCODINGENTRY>(2);
    try {
        WriteKjfFile(dir.File("failing.kjf"), file);
        FAIL() << "no failure";
    } catch (const KjfWriteFailure& failure) {
        EXPECT_EQ(failure.Step(), c.expectedStep);
        EXPECT_EQ(failure.Storage(), c.storage);
        EXPECT_EQ(failure.Stream(), c.stream);
        EXPECT_EQ(failure.Result(), c.fault);
        EXPECT_EQ(failure.Code(), c.code);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KjfWriteFailureTest,
    ::testing::Values(
        FailureCase{"file refused", WriteStep::CreateFile, "", STG_E_ACCESSDENIED, KjfWriteStep::CreateFile, "", "",
                    E_IMX_ACCESS_DENIED},
        FailureCase{"second patient storage", WriteStep::CreateStorage, "2", STG_E_MEDIUMFULL,
                    KjfWriteStep::CreateStorage, "2", "", STG_E_MEDIUMFULL},
        FailureCase{"logbook stream", WriteStep::CreateStream, "1/Logbook", STG_E_INSUFFICIENTMEMORY,
                    KjfWriteStep::CreateStream, "1", "Logbook", E_IMX_WRITE},
        FailureCase{"patient record", WriteStep::Write, "2/Patient", STG_E_MEDIUMFULL, KjfWriteStep::WriteEntry, "2",
                    "Patient", E_IMX_WRITE},
        FailureCase{"measurement entry", WriteStep::Write, "1/Measurement", STG_E_WRITEFAULT,
                    KjfWriteStep::WriteEntry, "1", "Measurement", E_IMX_WRITE},
        FailureCase{"logbook released", WriteStep::Release, "1/Logbook", STG_E_CANTSAVE, KjfWriteStep::ReleaseStream,
                    "1", "Logbook", E_IMX_WRITE},
        FailureCase{"patient storage released", WriteStep::Release, "1", STG_E_WRITEFAULT,
                    KjfWriteStep::ReleaseStorage, "1", "", STG_E_WRITEFAULT},
        FailureCase{"root stream", WriteStep::CreateStream, "Coding", STG_E_MEDIUMFULL, KjfWriteStep::CreateStream, "",
                    "Coding", E_IMX_WRITE},
        FailureCase{"closing the file", WriteStep::CloseFile, "", STG_E_MEDIUMFULL, KjfWriteStep::CloseFile, "", "",
                    STG_E_MEDIUMFULL}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

} // namespace
} // namespace VelKjfFile::testing

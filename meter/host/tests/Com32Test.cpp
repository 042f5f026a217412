// The driver host as its callers see it: Com32 created by class identifier
// from a temporary installation, reached only through ICom32.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Com32Fixture.h"
#include "TMeterList.h"
#include "VelCom32/VelCom32.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/registry/RegKey.h"
#include "platform/serial/MemoryPorts.h"
#include "platform/sys/Library.h"
#include "testing/LoadedDriver.h"
#include "testing/TempRegistry.h"

namespace velcom32 {

using platform::com::AllocBstr;
using platform::com::BstrToUtf8;

namespace {

using namespace VELCOM32Lib;

using Com32Test = testsupport::Com32Fixture;
using testsupport::kPort;
using testsupport::Text;

// Drives one host object through reading the driver list, connecting, downloading, keeping time
// blocks and surviving a crash, with the install_ script deciding how the driver behaves. Failures
// show in two layers: an ordinary one returns S_OK with result 1 and leaves its details for Error
// and Message, while a crashed driver makes the HRESULT itself fail. Records are counted from 1,
// and the test frees the strings it is handed.
TEST_F(Com32Test, DriverListIsReadInSortOrder)
{
    std::int16_t count = 0;
    std::int32_t result = -1;
    ASSERT_EQ(com_->GetMtrDrv(&count, &result), S_OK);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(count, 2);
    BSTR driver = nullptr, meter = nullptr;
    // Position 1 is the first record, so Meter B standing there shows that the list does not
    // follow the meter names.
    ASSERT_EQ(com_->GetMtrDrvRecordAt(1, &driver, &meter, &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Text(driver), "VelFAKETWO32.so");
    EXPECT_EQ(Text(meter), "Meter B");
    // Outside the list: a class-1 range error of the host.
    EXPECT_EQ(com_->GetMtrDrvRecordAt(3, &driver, &meter, &result), S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Error().sClassId, 1);
    // Class 1 with number 8 is the pair that ErrorObj stores for std::out_of_range.
    EXPECT_EQ(Error().sNumber, 8);
    SysFreeString(driver);
    SysFreeString(meter);
}

TEST_F(Com32Test, HostAndDriverErrorsAreToldApart)
{
    struct Case {
        const char* name;
        std::string script;
        std::string meter;
        std::int16_t classId;
        std::int16_t number;
        std::string message;
    };
    // A driver refused by the host gives class 5, number 106, whichever way the key check fails. A
    // driver that loads but cannot connect keeps the class, number and text of its own error line,
    // here 3 and 102.
    const std::vector<Case> cases = {
        {"wrong key", "key wrong\n", "Meter A", 5, 106, "VelFAKE32.so is not a Meter DLL from JXC"},
        {"no installation key", "", "Meter A", 5, 106, "VelFAKE32.so is not a Meter DLL from JXC"},
        {"driver error", "online.result 1\nerror 3 102 0 Meter will not respond\n", "Meter A", 3, 102,
         "Meter will not respond"},
    };
    for (const Case& c : cases) {
        install_.Script(c.script);
        // An empty script otherwise gives a driver that connects, so the deleted registry value
        // alone must cause this row's refusal.
        if (std::string(c.name) == "no installation key") {
            platform::registry::RegKey main;
            ASSERT_EQ(main.Open(HKEY_LOCAL_MACHINE, kDriverListKey, KEY_ALL_ACCESS), ERROR_SUCCESS);
            ASSERT_EQ(main.DeleteValue(JX_DRIVER_KEY_VALUE), ERROR_SUCCESS);
        }
        EXPECT_EQ(Online(c.meter), 1) << c.name;
        const ERRORINFO info = Error();
        EXPECT_EQ(info.sClassId, c.classId) << c.name;
        EXPECT_EQ(info.sNumber, c.number) << c.name;
        EXPECT_EQ(Message(), c.message) << c.name;
    }
}

TEST_F(Com32Test, DownloadFillsTheListAndRefusesACountAboveTheRoom)
{
    install_.Script("records 3\n");
    ASSERT_EQ(Online("Meter A"), 0);
    // count goes in as the room and comes back as the number of records: 10 in, 3 out.
    std::int16_t count = 10, days = 0;
    std::int32_t result = -1;
    ASSERT_EQ(com_->GetMeasData(1, &count, &days, 0, 0, 0, &result), S_OK);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(count, 3);
    MEASUREMENTINFO record{};
    ASSERT_EQ(com_->GetMeasDataRecordAt(3, &record, &result), S_OK);
    EXPECT_EQ(result, 0);
    // The fake driver numbers its values by position, so 3.0 proves that this is the third record
    // and not just some record.
    EXPECT_EQ(record.fValue, 3.0f);
    SysFreeString(record.wsDate);
    SysFreeString(record.wsTime);
    SysFreeString(record.wsInjectionPlace);
    // The strings were just freed. Emptying the record keeps the frees at the end from hitting the
    // same pointers again if the refused read leaves it untouched; SysFreeString accepts null.
    record = MEASUREMENTINFO{};

    // There is no second Online here: the connected driver has to take up the new script by
    // itself.
    install_.Script("records 3\ncount.over 1\n");
    // Has to be set again, because the previous download overwrote it with 3.
    count = 2;
    ASSERT_EQ(com_->GetMeasData(1, &count, &days, 0, 0, 0, &result), S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Error().sNumber, 107);
    EXPECT_EQ(Message(), "Buffer too small");
    // The refused download also empties the list: record 1 of the earlier three is no longer there
    // to read.
    EXPECT_EQ(com_->GetMeasDataRecordAt(1, &record, &result), S_OK);
    EXPECT_EQ(result, 1);
    SysFreeString(record.wsDate);
    SysFreeString(record.wsTime);
    SysFreeString(record.wsInjectionPlace);
}

TEST_F(Com32Test, AddedTextsMustFitTheirFieldWhole)
{
    struct Case {
        const char* from;
        std::int32_t result;
    };
    std::int32_t cleared = -1;
    ASSERT_EQ(com_->TimeBlocksClear(&cleared), S_OK);
    // Five characters fit, as in 08:00, while the six of 08:000 are refused instead of being cut.
    // The last row is a single character of three UTF-8 bytes, so its refusal comes from the
    // conversion and not from the length.
    const std::vector<Case> cases = {{"08:00", 0},
                                     {"08:00:0", 1},
                                     {"08:000", 1},
                                     {"\xe2\x82\xac"
                                      "1",
                                      0},
                                     {"\xe4\xb8\xad", 1}};
    for (const Case& c : cases) {
        BSTR from = AllocBstr(c.from);
        BSTR to = AllocBstr("12:00");
        std::int32_t result = -1;
        EXPECT_EQ(com_->TimeBlocksRecordAdd(from, to, &result), S_OK);
        EXPECT_EQ(result, c.result) << c.from;
        if (c.result != 0) {
            // Too long and not convertible end in the same text, so a caller cannot tell them
            // apart by the message.
            EXPECT_EQ(Message(), "Conversion error!!") << c.from;
        }
        SysFreeString(from);
        SysFreeString(to);
    }
    BSTR from = nullptr, to = nullptr;
    std::int32_t result = -1;
    // Refused texts take no place in the list: the euro text was the fourth one tried but is the
    // second one stored.
    ASSERT_EQ(com_->GetTimeBlocksRecordAt(2, &from, &to, &result), S_OK);
    EXPECT_EQ(Text(from), "\xe2\x82\xac"
                          "1");
    SysFreeString(from);
    SysFreeString(to);
    // Both strings are already freed, and the read after the clear is expected to fail, so the
    // last two frees must not find the old pointers.
    from = to = nullptr;
    EXPECT_EQ(com_->TimeBlocksClear(&result), S_OK);
    EXPECT_EQ(com_->GetTimeBlocksRecordAt(1, &from, &to, &result), S_OK);
    EXPECT_EQ(result, 1);
    SysFreeString(from);
    SysFreeString(to);
}

TEST_F(Com32Test, ADriverCrashIsAServerFaultAndTheNextConnectWorks)
{
    install_.Script("crash JX_GetMtrOnline\n");
    BSTR driver = nullptr;
    BSTR meter = AllocBstr("Meter A");
    std::int32_t result = -1;
    EXPECT_EQ(com_->GetMtrOnline(&driver, kPort, &meter, &result), RPC_E_SERVERFAULT);
    // The result is set even though the HRESULT fails, so a caller that looks only at it still
    // sees the error.
    EXPECT_EQ(result, 1);
    SysFreeString(driver);
    SysFreeString(meter);

    // The same com_ connects again without being created anew, so the crash must not leave the
    // object unusable.
    install_.Script("");
    EXPECT_EQ(Online("Meter A"), 0);
}

} // namespace
} // namespace velcom32

#pragma once
// A test's own installation with the patient store registered, the message
// dialog's controls registered, VelUtilities' English texts as the context's
// message module, the program's English satellite as its resources, and
// dialogs answered through the modal seam.
#include "PatientServerFixture.h"
#include "app/shell/tests/VelBeaconBundle.h"

#include "app/shell/frame/AppContext.h"
#include "VelUtilities/Locale.h"
#include "platform/ui/ModalAnswers.h"
#include "testing/DatabaseSnapshot.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace shell_testing {

class ProgramContextFixture : public MetaPatient::testing::PatientServerFixture {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        PatientServerFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(VelUtilities::SetLocale(1033));
        context.lcid = 1033;
        context.hErrorModule = VelUtilities::GetErrorModule();
        resources = shell_testing::LoadVelBeaconBundle("ENU");
        ASSERT_NE(resources, nullptr);
        context.hResources = resources.get();
        ASSERT_EQ(controls.Load(BinDir() + "/PelControls.so"), ERROR_SUCCESS) << controls.ErrorText();
        auto registerControls = controls.Function<DllRegisterServerFn>("DllRegisterServer");
        ASSERT_NE(registerControls, nullptr);
        ASSERT_EQ(registerControls(), S_OK);
    }

    // Every row of every table of the database, compared before and after an
    // operation that must store nothing.
    std::string Stored() { return beacon_testing::DatabaseSnapshot(Database()); }

    std::unique_ptr<platform::locale::SatelliteBundle> resources;
    S_APP_CONTEXT context;
    platform::sys::Library controls;
    platform::ui::ScopedModalAnswers answers;
};

} // namespace shell_testing

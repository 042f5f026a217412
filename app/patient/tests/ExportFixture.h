#pragma once
// A test installation for the program's export: the patient store, the
// system store and the filter server from the build registered, the message
// dialog's controls registered, the program's English satellite and
// VelUtilities' English messages in the context, a patient document over a
// stored patient, and dialogs answered through the modal seam.
#include "ExchangeFixture.h"
#include "app/shell/tests/VelBeaconBundle.h"

#include "app/shell/frame/AppContext.h"
#include "app/shell/views/CDocPatient.h"
#include "VelReport/VelReport.h"
#include "VelUtilities/Locale.h"
#include "platform/ui/ModalAnswers.h"
#include "testing/FileDialogAnswers.h"
#include "testing/WidgetApplication.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <string>

namespace export_testing {

class ExportFixture : public ImportExport::testing::ExchangeFixture {
protected:
    // Widgets of the fixtures below need the application object first.
    ExportFixture() { beacon_testing::EnsureWidgetApplication(); }

    void SetUp() override
    {
        ExchangeFixture::SetUp();
        if (HasFatalFailure()) return;
        // The report library's texts (the date-range group), then VelUtilities'.
        ASSERT_NE(VelReport::SetLocale(1033), 0);
        context.lcid = 1033;
        context.hErrorModule = VelUtilities::GetErrorModule();
        resources = shell_testing::LoadVelBeaconBundle("ENU");
        ASSERT_NE(resources, nullptr);
        context.hResources = resources.get();
        ASSERT_EQ(controls.Load(BinDir() + "/PelControls.so"), ERROR_SUCCESS) << controls.ErrorText();
        auto registerControls = controls.Function<DllRegisterServerFn>("DllRegisterServer");
        ASSERT_NE(registerControls, nullptr);
        ASSERT_EQ(registerControls(), S_OK);
        std::filesystem::create_directories(Out());
        document = std::make_unique<CDocPatient>(&context);
        document->SetAutoDelete(false);
    }

    // Opens a stored patient in the document.
    void Open(std::uint32_t id) { document->OpenDocument(id); }

    // The folder the tests export into, and a file in it.
    std::string Out() const { return dir.File("out"); }
    std::string OutFile(const std::string& name) const { return Out() + "/" + name; }
    QString QOut() const { return QString::fromStdString(Out()); }

    // The export folder the system store remembers.
    std::string StoredExportFolder()
    {
        auto config = Create<VELORVIADATALib::ISysConfig>(VELORVIADATALib::CLSID_CoOrviaData);
        BSTR folder = nullptr;
        EXPECT_EQ(config->GetExportDirectory(&folder), S_OK);
        std::string text = platform::com::BstrToUtf8(folder);
        SysFreeString(folder);
        return text;
    }

    std::unique_ptr<platform::locale::SatelliteBundle> resources;
    S_APP_CONTEXT context;
    platform::sys::Library controls;
    platform::ui::ScopedModalAnswers answers;
    std::unique_ptr<CDocPatient> document;
};

} // namespace export_testing

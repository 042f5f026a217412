// The diary-data control from a module whose texts cannot be found (a copy of
// the module in a folder without its bundles, neither the host's language nor
// US English): the control gets no window and SetLocale says why. A process
// of its own, since a module keeps the texts it loaded first.
#include "VelGridReports/VelGridReports.h"
#include "VelUtilities/GenErrors.h"

#include "platform/com/Activation.h"
#include "platform/sys/Library.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/ControlSite.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace com = platform::com;
namespace ui = platform::ui;

namespace {

const std::string kDiaryData = "{406D74A4-1F5D-11D4-A1DA-00E0291C5B71}"; // CLSID_DiaryData

class View : public QWidget, public ui::AmbientSource {
public:
    bool AmbientProperty(DISPID id, VARIANT* value) override
    {
        if (id != ui::DISPID_AMBIENT_LOCALEID) return false;
        static_cast<com::Variant&>(*value) = com::Variant(LONG(1033));
        return true;
    }
};

TEST(DiaryWithoutTexts, TheControlGetsNoWindowAndSetLocaleSaysWhy)
{
    beacon_testing::EnsureWidgetApplication();
    std::map<std::string, platform::sys::Library> loaded;
    const std::filesystem::path bin = std::getenv("BEACON_BIN_DIR");
    const std::filesystem::path alone = std::filesystem::temp_directory_path() / ("diary-alone-" + std::to_string(::getpid()));
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(bin / "VelGridReports.so", alone / "VelGridReports.so",
                               std::filesystem::copy_options::overwrite_existing);
    for (const std::filesystem::path& module : {bin / "PelControls.so", alone / "VelGridReports.so"}) {
        platform::sys::Library& library = loaded[module.filename().string()];
        ASSERT_EQ(library.Load(module.string()), 0u) << library.ErrorText();
        ASSERT_EQ(library.Function<DllRegisterServerFn>("DllRegisterServer")(), S_OK) << module;
    }
    View view;
    view.resize(600, 400);
    view.show();
    auto* site = new ui::ControlSite(&view, 103);
    site->setGeometry(0, 0, 600, 400);
    site->show();
    EXPECT_TRUE(FAILED(site->Create(kDiaryData)));
    EXPECT_EQ(site->ControlWidget(), nullptr);

    com::ComPtr<ILocale> locale;
    ASSERT_EQ(::CoCreateInstance(VELGRIDREPORTSLib::CLSID_DiaryData, nullptr, CLSCTX_INPROC_SERVER, ILocale::Iid,
                                    locale.ReleaseAndGetVoidAddress()),
              S_OK);
    EXPECT_EQ(locale->SetLocale(1033), E_GEN_RESOURCE_LOAD_FAILED);
    EXPECT_EQ(locale->SetLocale(2057), E_GEN_RESOURCE_LOAD_FAILED);
    std::error_code ignored;
    std::filesystem::remove_all(alone, ignored);
}

} // namespace

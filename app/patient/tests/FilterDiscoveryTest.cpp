// Filter discovery through the component categories with the real filter
// server registered: the file dialogs' filter text and preselection, one
// module per extension, and an export without any module.
#include "ExportFixture.h"
#include "TestExportFilters.h"

#include "app/patient/CExport.h"
#include "app/patient/CImportExport.h"
#include "platform/com/Categories.h"
#include "platform/registry/RegKey.h"

#include <gtest/gtest.h>

#include <string>

using namespace export_testing;
using VELIMPORTEXPORTLib::IOrvSnapExport;
using VELIMPORTEXPORTLib::IOrvSnapImport;

namespace {

// The module maps of both categories, as the file dialogs' filters see them.
class Discovery : public CImportExport {
public:
    using CImportExport::CImportExport;

    // The two lambdas hand the export interface's own getters to Filters, so one template serves
    // both categories; ImportFilters does the same with the import getters.
    FilterMap ExportFilters()
    {
        return Filters<IOrvSnapExport>(
            VELIMPORTEXPORTLib::CATID_DataExport,
            [](IOrvSnapExport* f, BSTR* e) { return f->GetExportFilterFileExt(e); },
            [](IOrvSnapExport* f, BSTR* d) { return f->GetExportFilterDescr(d); });
    }
    FilterMap ImportFilters()
    {
        return Filters<IOrvSnapImport>(
            VELIMPORTEXPORTLib::CATID_DataImport,
            [](IOrvSnapImport* f, BSTR* e) { return f->GetImportFilterFileExt(e); },
            [](IOrvSnapImport* f, BSTR* d) { return f->GetImportFilterDescr(d); });
    }

private:
    // CompileModules fills the map for the category, keyed by extension; each entry then becomes a
    // description and a class id text. The checks in here are EXPECT because gtest's ASSERT needs
    // a function that returns void.
    template <class Filter, class Extension, class Description>
    FilterMap Filters(REFCATID category, Extension extension, Description description)
    {
        std::map<std::string, Module<Filter>> modules;
        CompileModules(category, modules, extension);
        FilterMap filters;
        for (const auto& [key, module] : modules) {
            BSTR text = nullptr;
            EXPECT_EQ(description(module.filter.Get(), &text), S_OK);
            filters[key] = {Take(text), platform::com::GuidToString(module.classId)};
        }
        return filters;
    }
};

class FilterDiscovery : public ExportFixture {
protected:
    // Asks the filter itself for its text, so the expected dialog filter is built from what the
    // server returns rather than from a fixed string.
    std::string Description(REFCLSID filter)
    {
        BSTR text = nullptr;
        EXPECT_EQ(Filter<IOrvSnapExport>(filter)->GetExportFilterDescr(&text), S_OK);
        std::string utf8 = platform::com::BstrToUtf8(text);
        // The UTF-8 copy is made before the BSTR is freed, so the returned string does not depend
        // on it.
        SysFreeString(text);
        return utf8;
    }
};

TEST_F(FilterDiscovery, TheExportFilterListsBothFiltersAndPreselectsTheExchangeFile)
{
    Discovery discovery(&context, document.get(), nullptr);
    std::string filter;
    // The 2 is the position, counted from 1, of the kjf entry: the expected text below puts csv
    // first and kjf second.
    EXPECT_EQ(CImportExport::BuildFileFilter(discovery.ExportFilters(), filter), 2);
    const std::string csv = Description(VELIMPORTEXPORTLib::CLSID_CoCSVFile);
    const std::string kjf = Description(VELIMPORTEXPORTLib::CLSID_CoKJFFile);
    // Checked first, since with empty descriptions the comparison below could pass on the patterns
    // alone.
    ASSERT_FALSE(csv.empty());
    ASSERT_FALSE(kjf.empty());
    // Each entry is "description (*.ext)|*.ext|", and one more bar closes the list, hence the two
    // bars at the end.
    EXPECT_EQ(filter, csv + " (*.csv)|*.csv|" + kjf + " (*.kjf)|*.kjf||");

    const CImportExport::FilterMap imports = discovery.ImportFilters();
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports.begin()->first, "kjf");
    EXPECT_EQ(imports.begin()->second.classIdText, CoKJFFileIdText());
    EXPECT_EQ(CoKJFFileIdText(), "{55385991-0FEC-11D4-8289-0000C0445AE9}");
}

// Of two modules whose extensions differ only in case, the first found stays.
TEST_F(FilterDiscovery, OneModuleServesAnExtensionWhateverItsCase)
{
    // Both class ids point at the same test library. The server path alone is not enough:
    // discovery goes by category, so each class is also registered as implementing the export
    // category.
    for (REFCLSID filter : {CLSID_TestLowerTxtExport, CLSID_TestUpperTxtExport}) {
        ASSERT_EQ(platform::registry::RegPutString(HKEY_CLASSES_ROOT,
                                                   "CLSID\\" + platform::com::GuidToString(filter) + "\\InprocServer32",
                                                   "", TEST_EXPORT_FILTERS),
                  ERROR_SUCCESS);
        ASSERT_EQ(platform::com::RegisterClassImplCategories(filter, {VELIMPORTEXPORTLib::CATID_DataExport}), S_OK);
    }
    Discovery discovery(&context, document.get(), nullptr);
    const CImportExport::FilterMap filters = discovery.ExportFilters();
    // An ASSERT, because at() below would throw if the key were missing. The key is expected in
    // lower case.
    ASSERT_EQ(filters.count("txt"), 1u);
    // The loop registers the lower-case module first, yet the upper-case one is expected to stay:
    // the order of finding decides, not the order of registration.
    EXPECT_EQ(filters.at("txt").description, "Upper-case text");
    EXPECT_EQ(filters.size(), 3u); // csv, kjf, txt
}

// Without any export module the command only writes the error log.
TEST_F(FilterDiscovery, NoModuleLogsOnlyAndShowsNothing)
{
    // The server's own unregister function takes its filters out again, so that the export
    // category has no module left to offer.
    auto unregisterFilters = filterServer.Function<DllUnregisterServerFn>("DllUnregisterServer");
    ASSERT_NE(unregisterFilters, nullptr);
    ASSERT_EQ(unregisterFilters(), S_OK);
    Open(StoredPatientId());

    CExport(&context, document.get(), nullptr).Export();

    EXPECT_TRUE(answers->Titles().empty());
    EXPECT_NE(ErrorLog().find("\tExport Error\tNo export modules\n"), std::string::npos) << ErrorLog();
    // Starts with a text in it to show that the function replaces the string and does not append
    // to it.
    std::string filter = "old";
    // With no entries the result is still 1, and only the closing bar is left of the filter text.
    EXPECT_EQ(CImportExport::BuildFileFilter({}, filter), 1);
    EXPECT_EQ(filter, "|");
}

} // namespace

/*
 * Lists the COM classes registered in a category and turns a map of modules into the filter text
 * of a file dialog. BuildFileFilter picks the preselected filter by comparing each module's class
 * id text with CoKJFFileIdText, so the map must hold ids in the spelling that GuidToString gives.
 */
#include "app/patient/CImportExport.h"

#include "app/patient/ApplyAppLocale.h"

#include "platform/com/Activation.h"
#include "platform/com/Guid.h"

using platform::com::CheckHr;
using platform::com::ComPtr;

const std::string& CoKJFFileIdText()
{
    static const std::string text = platform::com::GuidToString(VELIMPORTEXPORTLib::CLSID_CoKJFFile);
    return text;
}

CImportExport::CImportExport(S_APP_CONTEXT* context, CDocPatient* document, QWidget* mainWindow)
    : m_pAppContext(context), m_pDocument(document), m_pMainWindow(mainWindow),
      m_pSysConfig(CreateWithAppLocale<VELORVIADATALib::ISysConfig>(context, VELORVIADATALib::CLSID_CoOrviaData))
{}

CImportExport::~CImportExport() = default;

void CImportExport::FindModules(REFCATID category, std::vector<CLSID>& classes) const
{
    classes.clear();
    ComPtr<ICatInformation> categories;
    CheckHr(categories.CreateInstance(CLSID_StdComponentCategoriesMgr), "the category manager could not be made");
    CheckHr(OleRun(categories.Get()), "the category manager could not be run");
    ComPtr<IEnumCLSID> found;
    // A required count of -1 tells the category manager to ignore required categories, so classes
    // that demand something of their container are listed too.
    CheckHr(categories->EnumClassesOfCategories(1, &category, static_cast<ULONG>(-1), nullptr, &found),
            "the classes of the category could not be listed");
    if (!found) platform::com::ThrowComError(E_POINTER, "the category manager gave no enumerator");
    CLSID classId{};
    ULONG fetched = 0;
    while (found->Next(1, &classId, &fetched) == S_OK && fetched == 1) classes.push_back(classId);
}

int CImportExport::BuildFileFilter(const FilterMap& modules, std::string& filter)
{
    filter.clear();
    // Filter positions count from 1, and the first stays preselected when no module is CoKJFFile.
    int position = 1, preselected = 1;
    for (const auto& [extension, entry] : modules) {
        filter += entry.description + " (*." + extension + ")|*." + extension + "|";
        if (entry.classIdText == CoKJFFileIdText()) preselected = position;
        ++position;
    }
    // Closes the list with a second bar: description "A" with extension "x" gives "A (*.x)|*.x||".
    filter += "|";
    return preselected;
}

// Takes ownership of the string and frees it, so the caller must not use or free it afterwards.
std::string CImportExport::Take(BSTR text)
{
    std::string utf8 = platform::com::BstrToUtf8(text);
    SysFreeString(text);
    return utf8;
}

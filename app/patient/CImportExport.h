#pragma once
// The common base of the export and import operations: it finds the filter
// classes of a component category, keeps the system configuration (the
// remembered folders) and builds the file dialogs' filter text with the
// exchange-file filter preselected.
#include "app/patient/ApplyAppLocale.h"
#include "app/shell/frame/AppContext.h"
#include "VelImportExport/VelImportExport.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/Bstr.h"
#include "platform/com/Categories.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"

#include <QString>

#include <map>
#include <string>
#include <vector>

class CDocPatient;
class QWidget;

// The exchange-file filter's class identifier as text; the file dialogs
// preselect the filter whose identifier reads the same.
const std::string& CoKJFFileIdText();

class CImportExport {
public:
    // What the file dialog's filter text needs of a module, by extension.
    struct FilterEntry {
        std::string description;
        std::string classIdText;
    };
    // Keys: extensions in lower case, in byte order.
    using FilterMap = std::map<std::string, FilterEntry>;

    // Creates the system data object, asks it for ISysConfig and hands it the
    // application locale (an object without ILocale keeps its own). A failure
    // is thrown as ComError with its code.
    CImportExport(S_APP_CONTEXT* context, CDocPatient* document, QWidget* mainWindow);
    virtual ~CImportExport();
    CImportExport(const CImportExport&) = delete;
    CImportExport& operator=(const CImportExport&) = delete;

    // Replaces `classes` with the classes that implement `category`, in the
    // category manager's order. Failures are thrown as ComError; a manager
    // that hands back no enumerator as E_POINTER.
    void FindModules(REFCATID category, std::vector<CLSID>& classes) const;

    // Fills `filter` with "descr (*.ext)|*.ext|" per entry and a closing "|";
    // answers the 1-based position of the exchange-file filter, else 1.
    static int BuildFileFilter(const FilterMap& modules, std::string& filter);

protected:
    // One filter module of a category.
    template <class Filter>
    struct Module {
        platform::com::ComPtr<Filter> filter;
        CLSID classId{};
    };

    // Creates every class of `category` as `Filter`, hands each the
    // application locale and files it under its lower-cased extension, which
    // `extensionOf` asks it for; of two modules with one extension the first
    // found stays. Failures are thrown as ComError.
    template <class Filter, class ExtensionOf>
    void CompileModules(REFCATID category, std::map<std::string, Module<Filter>>& modules,
                        ExtensionOf extensionOf) const;

    // The text as UTF-8, freed.
    static std::string Take(BSTR text);

    S_APP_CONTEXT* m_pAppContext;
    CDocPatient* m_pDocument;
    QWidget* m_pMainWindow;
    platform::com::ComPtr<VELORVIADATALib::ISysConfig> m_pSysConfig;
};

template <class Filter, class ExtensionOf>
void CImportExport::CompileModules(REFCATID category, std::map<std::string, Module<Filter>>& modules,
                                   ExtensionOf extensionOf) const
{
    using platform::com::CheckHr;
    modules.clear();
    std::vector<CLSID> classes;
    FindModules(category, classes);
    for (const CLSID& classId : classes) {
        Module<Filter> module;
        module.filter = CreateWithAppLocale<Filter>(m_pAppContext, classId);
        module.classId = classId;
        BSTR extension = nullptr;
        CheckHr(extensionOf(module.filter.Get(), &extension), "a filter module has no file extension");
        const std::string key = QString::fromStdString(Take(extension)).toLower().toStdString();
        modules.emplace(key, std::move(module)); // the first module of an extension stays
    }
}

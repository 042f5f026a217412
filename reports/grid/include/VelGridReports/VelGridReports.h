#pragma once
// The report control contract as the VelGridReports type library declares it:
// the interfaces through which a host (the main program's report views, its
// screens and their stored settings) drives any report control, with their
// records and enumerations. The graph-report and report-screen modules declare
// the same interfaces with the same identifiers; clients include only this.
//
// The device context and print information that IOrvReportPrinted passes are
// the addresses of the host's objects in the same process: pointer-sized.
#include <cstdint>

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "VelUtilities/ILocale.h"
#include "platform/com/Bstr.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/com/Unknown.h"
#include "platform/sys/OleDate.h"

namespace VELGRIDREPORTSLib {

inline constexpr GUID LIBID_VELGRIDREPORTSLib = "{70136591-03DB-11D4-A1C2-00E0291C5B71}"_guid;

using ::ILocale;

enum _E_REPORT_COMMAND : std::int32_t {
    RC_ADD = 0,
    RC_EDIT = 1,
    RC_DELETE = 2,
    RC_HELP = 3,
    RC_SCROLL_PAGE_UP = 4,
    RC_SCROLL_PAGE_DOWN = 5,
    RC_SCROLL_LINE_UP = 6,
    RC_SCROLL_LINE_DOWN = 7,
};

// Bit values.
enum _E_LEGEND_OBJECT : std::int32_t {
    LO_NONE = 0,
    LO_TARGET_BG_RANGE = 1,
    LO_HYPO_LIMIT = 2,
    LO_BG_MEAS_PLOT = 4,
    LO_BG_MEAS_PLOT_NO_LINE = 8,
    LO_BG_MEAS_PLOT_LINE = 16,
    LO_AVERAGE_PLOT = 32,
    LO_RANGE_BAR = 64,
    LO_HI_BG_PLOT = 128,
    LO_LO_BG_PLOT = 256,
    LO_MIDNIGHT_MARKER = 512,
    LO_CUSTOM = 1024,
    LO_LAST_ELEMENT = 2048,
};

// The system data store's date ranges: a range kind in the low four bits,
// day and workday bits above them.
using VELORVIADATALib::_E_DATE_RANGE;
using enum VELORVIADATALib::_E_DATE_RANGE;

enum _E_SETTINGS_DATA_TYPE : std::int32_t {
    SDT_INDIVIDUAL = 0,
    SDT_RANGE = 1,
};

enum _E_COMPARE_TYPE : std::int32_t {
    CT_BEFOREMEALS_V_AFTERMEALS = 0,
    CT_BEFOREBREAKFAST_V_AFTERBREAKFAST = 1,
    CT_BEFORELUNCH_V_AFTERLUNCH = 2,
    CT_BEFOREDINNER_V_AFTERDINNER = 3,
    CT_EVENING_V_NIGHT = 4,
    CT_WORKDAYS_V_NONWORKDAYS = 5,
};

enum _E_USER_COMMAND : std::int32_t {
    UC_DOWNLOAD_METER_DATA = 0,
    UC_DIARY_DATA = 1,
    UC_STANDARD_REPORTS = 2,
};

// What changed since the control last showed its data; a null hint asks for
// a plain refresh.
struct _S_REPORT_HINT {
    std::int32_t displayUnitsChanged; // non-zero: blood glucose or carbohydrate units changed
    std::uint32_t metaPatientChanges; // flags of the patient document; 0: nothing changed
};
static_assert(sizeof(_S_REPORT_HINT) == 8);

struct _S_LEGEND_OBJECT {
    _E_LEGEND_OBJECT objectType;
    BSTR pCaption;       // allocated by the control
    IDispatch* pPicture; // picture object
};

using tagCAUUID = ::CAUUID;

// DISPIDs of the dual interfaces' members (property-change notices name them).
namespace OrvReportDisp {
inline constexpr DISPID MetaPatient = 1;
inline constexpr DISPID Name = 2;
inline constexpr DISPID Title = 3;
inline constexpr DISPID TitleAdornments = 4;
} // namespace OrvReportDisp
namespace OrvReportSettingsDisp {
inline constexpr DISPID DateRangeList = 5;
inline constexpr DISPID ShownMeasLevel = 6;
inline constexpr DISPID DateRangeSubset = 7;
inline constexpr DISPID Compare = 8;
inline constexpr DISPID GetDateRange = 9;
inline constexpr DISPID PutDateRange = 10;
} // namespace OrvReportSettingsDisp

struct IOrvReport : IDispatch {
    BEACON_INTERFACE_ID("{EE6D1210-001C-11D4-A1B8-00E0291C5B71}")
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT put_MetaPatient(IUnknown* patient) = 0;
    virtual HRESULT get_Title(BSTR* title) = 0;
    // The second title line (rich text for the logbook).
    virtual HRESULT get_TitleAdornments(BSTR* adornments) = 0;

protected:
    ~IOrvReport() = default;
};

struct IOrvReportOnScreen : IUnknown {
    BEACON_INTERFACE_ID("{28480040-096F-11D4-A1CB-00E0291C5B71}")
    // Non-zero when the command can run now.
    virtual HRESULT CommandEnabled(_E_REPORT_COMMAND command, std::int32_t* enabled) = 0;
    // Non-zero when the control handles the command at all.
    virtual HRESULT CommandSupported(_E_REPORT_COMMAND command, std::int32_t* supported) = 0;
    virtual HRESULT GetLegendElements(_S_LEGEND_OBJECT** elements, std::int16_t* count) = 0;
    // Page class identifiers from the task allocator; the caller frees pElems.
    virtual HRESULT GetReportLegendPages(tagCAUUID* pages) = 0;
    virtual HRESULT GetReportSettingsPages(tagCAUUID* pages) = 0;
    virtual HRESULT SendCommand(_E_REPORT_COMMAND command) = 0;
    // A null hint asks for a plain refresh.
    virtual HRESULT Update(_S_REPORT_HINT* hint) = 0;

protected:
    ~IOrvReportOnScreen() = default;
};

struct IOrvReportPrinted : IUnknown {
    BEACON_INTERFACE_ID("{28480041-096F-11D4-A1CB-00E0291C5B71}")
    virtual HRESULT BeginPrinting(std::intptr_t dc, std::intptr_t printInfo) = 0;
    virtual HRESULT EndPrinting(std::intptr_t dc, std::intptr_t printInfo) = 0;
    // Sets *continuePrinting to 1 before anything else.
    virtual HRESULT PreparePrinting(std::int32_t* continuePrinting, std::intptr_t printInfo) = 0;
    virtual HRESULT Print(std::intptr_t dc, std::intptr_t printInfo) = 0;
    virtual HRESULT PrepareDC(std::intptr_t dc, std::intptr_t printInfo) = 0;

protected:
    ~IOrvReportPrinted() = default;
};

struct IOrvReportSettings : IDispatch {
    BEACON_INTERFACE_ID("{351C6EF0-2687-11D4-8297-0000C0445AE9}")
    // Ranges from the task allocator; the caller frees them.
    virtual HRESULT get_DateRangeList(_E_DATE_RANGE** ranges, std::int16_t* count) = 0;
    virtual HRESULT get_ShownMeasLevel(_E_SETTINGS_DATA_TYPE* level) = 0;
    virtual HRESULT put_ShownMeasLevel(_E_SETTINGS_DATA_TYPE level) = 0;
    virtual HRESULT get_DateRangeSubset(_E_DATE_RANGE* subset) = 0;
    virtual HRESULT put_DateRangeSubset(_E_DATE_RANGE subset) = 0;
    virtual HRESULT get_Compare(_E_COMPARE_TYPE* compare) = 0;
    virtual HRESULT put_Compare(_E_COMPARE_TYPE compare) = 0;
    // Start and end are OLE dates.
    virtual HRESULT GetDateRange(_E_DATE_RANGE* range, DATE* start, DATE* end) = 0;
    virtual HRESULT PutDateRange(_E_DATE_RANGE range, DATE start, DATE end) = 0;

protected:
    ~IOrvReportSettings() = default;
};

// Outgoing: every control raises it through its connection point.
struct IOrvReportEvents : IUnknown {
    BEACON_INTERFACE_ID("{24E8C970-1D1F-11D4-A1DA-00E0291C5B71}")
    virtual HRESULT UserCommand(_E_USER_COMMAND command) = 0;

protected:
    ~IOrvReportEvents() = default;
};

// The module's report controls.
inline constexpr CLSID CLSID_DiaryData = "{406D74A4-1F5D-11D4-A1DA-00E0291C5B71}"_guid;
inline constexpr CLSID CLSID_CoReportLogbook = "{FEE3DBD4-388A-11D4-87A6-00E02922FE4C}"_guid;
inline constexpr CLSID CLSID_CoBlankLogbookReport = "{79E44340-7DA7-11D4-9C32-00105AC9707C}"_guid;

} // namespace VELGRIDREPORTSLib

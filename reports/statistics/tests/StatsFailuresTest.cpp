// Failures of the measurement object and of the font, through stand-ins:
// each goes to the error log with the control's own text and its code.
#include "StatsFixture.h"

#include "StandInMeasurement.h"

#include <functional>

using namespace stats_testing;
namespace mp = VELMETAPATIENTLib;
namespace com = platform::com;

namespace {

// Differs from the E_POINTER and E_FAIL that also occur here, so an answer or log entry with this
// code shows the injected failure passed on unchanged.
constexpr HRESULT kFailure = E_ACCESSDENIED;

// A font object that cannot give its drawing font or its name.
class BrokenFont : public com::ComObjectRoot, public IFont, public IFontDisp {
public:
    static const com::InterfaceEntry* InterfaceMap() { return com::InterfaceMapOf<BrokenFont, IFont, IFontDisp>(); }
    static com::ComPtr<IFontDisp> Make()
    {
        com::ComObject<BrokenFont>* font = nullptr;
        com::ComObject<BrokenFont>::Create(&font);
        com::ComPtr<IFontDisp> result(static_cast<IFontDisp*>(font));
        // Gives up the reference held since Create. This has to come after the smart pointer is
        // built, which keeps the object alive from then on.
        font->Release();
        return result;
    }
    HRESULT get_Name(BSTR*) override { return kFailure; }
    HRESULT put_Name(BSTR) override { return S_OK; }
    // CY counts in ten-thousandths, so 90000 is a size of 9 points. The size and style getters
    // succeed, which leaves the name and the font handle as the failing answers.
    HRESULT get_Size(CY* size) override { return size ? (*size = CY{90000}, S_OK) : E_POINTER; }
    HRESULT put_Size(CY) override { return S_OK; }
    HRESULT get_Bold(BOOL* bold) override { return bold ? (*bold = FALSE, S_OK) : E_POINTER; }
    HRESULT put_Bold(BOOL) override { return S_OK; }
    HRESULT get_Italic(BOOL* italic) override { return italic ? (*italic = FALSE, S_OK) : E_POINTER; }
    HRESULT put_Italic(BOOL) override { return S_OK; }
    HRESULT get_Underline(BOOL* underline) override { return underline ? (*underline = FALSE, S_OK) : E_POINTER; }
    HRESULT put_Underline(BOOL) override { return S_OK; }
    HRESULT get_Strikethrough(BOOL* struck) override { return struck ? (*struck = FALSE, S_OK) : E_POINTER; }
    HRESULT put_Strikethrough(BOOL) override { return S_OK; }
    HRESULT get_Weight(SHORT* weight) override { return weight ? (*weight = FW_NORMAL, S_OK) : E_POINTER; }
    HRESULT put_Weight(SHORT) override { return S_OK; }
    HRESULT get_Charset(SHORT* charset) override { return charset ? (*charset = 0, S_OK) : E_POINTER; }
    HRESULT put_Charset(SHORT) override { return S_OK; }
    HRESULT get_hFont(platform::gdi::HFONT*) override { return kFailure; }
    // The copy is just as broken as this font, so code that clones it before use still meets the
    // failure. The caller receives its own reference from QueryInterface, while the local one ends
    // with the function.
    HRESULT Clone(IFont** copy) override
    {
        if (!copy) return E_POINTER;
        com::ComPtr<IFontDisp> made = Make();
        return made->QueryInterface(IFont::Iid, reinterpret_cast<void**>(copy));
    }
    HRESULT IsEqual(IFont*) override { return S_FALSE; }
    HRESULT SetRatio(LONG, LONG) override { return S_OK; }
    // The dispatch methods are there because the font travels as an IDispatch inside a Variant;
    // calling them by name is not supported.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

// The measurement object's stand-in in place of the real one.
class StatsFailures : public ::testing::Test {
protected:
    void SetUp() override { Installation(); }

    // The method fails from this call on, so a test calls it after the steps that still have to
    // succeed.
    static void Fail(const char* method) { StandInMeasurement::Fail(method, kFailure); }
    // Built anew for each test: its constructor resets the settings and its destructor withdraws
    // the registration, so a failure set in one test does not reach the next.
    StandInMeasurement measurement;

    static HRESULT GiveData(CoStatsStandard& control)
    {
        mp::_S_REPORT_DATA reading{};
        reading.dValue = 100;
        reading.eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
        mp::_S_REPORT_DATA* array = &reading;
        mp::_S_TARGET_INFO target{VELORVIADATALib::PARAM_BG, 180, 70, 50};
        return control.SetData(&array, 1, &target, 1);
    }
    static HRESULT GiveData(CoStatsColumn& control)
    {
        _S_COLUMN_STATS_DATA record{100, 1};
        _S_COLUMN_STATS_DATA* array = &record;
        return control.SetData(&array, 1);
    }
public:
    // Public because the template function further down, which is no member of the fixture, calls
    // it too.
    static HRESULT DrawOnPaperOf(CStatsControl& control)
    {
        platform::gdi::DeviceCaps printer;
        printer.technology = platform::gdi::DT_RASPRINTER;
        QImage page(400, 100, QImage::Format_RGB32);
        platform::gdi::CDC dc;
        // E_FAIL marks a drawing surface that could not be made, which keeps trouble in the test
        // itself apart from the S_OK expected of the control.
        if (!dc.CreateForImage(page, printer)) return E_FAIL;
        const platform::gdi::RECT bounds{0, 0, 400, 100};
        return control.Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &dc, &bounds, nullptr, nullptr, 0);
    }
};

TEST_F(StatsFailures, AFailureWhileFillingIsLoggedTwiceAndAnswered)
{
    Hosted<CoStatsStandard> host;
    ASSERT_EQ(host.control->SetLocale(1033), S_OK);
    // Set only after the locale has loaded, so the failure strikes while the cells are being
    // filled. The inner step logs first and SetData then logs the same code again, hence two
    // entries in that order.
    Fail("GetNumberAsDisplayText");
    const LogWatch log;
    EXPECT_EQ(GiveData(*host.control.Get()), kFailure);
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{Entry(kFailure, "Standard Stats error populating the cells."),
                                                       Entry(kFailure, "Standard Stats unable to set up the data.")}));
}

TEST_F(StatsFailures, AFailureBeforeFillingIsLoggedOnce)
{
    Hosted<CoStatsStandard> standard;
    Hosted<CoStatsColumn> column{QSize(400, 40)};
    ASSERT_EQ(standard.control->SetLocale(1033), S_OK);
    // The unit abbreviation is needed before any cell is filled, so only the outer entry appears.
    // The column control was given no locale, yet its data call asks for the unit as well.
    Fail("GetUnitAbbr");
    const LogWatch log;
    EXPECT_EQ(GiveData(*standard.control.Get()), kFailure);
    EXPECT_EQ(GiveData(*column.control.Get()), kFailure);
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{Entry(kFailure, "Standard Stats unable to set up the data."),
                                                       Entry(kFailure, "Column Stats unable to set up the data.")}));
}

TEST_F(StatsFailures, AMeasurementObjectRefusingTheLocaleIsLoggedWithIt)
{
    Hosted<CoStatsStandard> standard;
    Hosted<CoStatsColumn> column{QSize(400, 40)};
    Fail("SetLocale");
    const LogWatch log;
    // The locale number has to reappear in decimal in the log text, and the measurement object's
    // own code is answered.
    EXPECT_EQ(standard.control->SetLocale(2057), kFailure);
    EXPECT_EQ(column.control->SetLocale(2057), kFailure);
    EXPECT_EQ(log.Entries(),
              (std::vector<std::string>{Entry(kFailure, "Standard Stats couldn't load resources for locale 2057."),
                                        Entry(kFailure, "Column Stats couldn't load resources for locale 2057.")}));
}

TEST_F(StatsFailures, AMeasurementObjectThatCannotBeMadeIsLoggedAndLaterCallsAnswerEPointer)
{
    // Both this setting and the log watch come before the controls are hosted, because the
    // measurement object is made, and its failure logged, during creation.
    reporttest::Settings().create = kFailure;
    const LogWatch log;
    Hosted<CoStatsStandard> standard;
    Hosted<CoStatsColumn> column{QSize(400, 40)};
    ASSERT_NE(standard.Window(), nullptr);
    ASSERT_NE(column.Window(), nullptr);
    // The labels come from the satellite, so they load without a measurement object; the data
    // calls that follow need one and answer E_POINTER.
    EXPECT_EQ(standard.control->SetLocale(1033), S_OK);
    EXPECT_EQ(standard.control->Table().Cell(0, 3).text, "Percent");
    EXPECT_EQ(GiveData(*standard.control.Get()), E_POINTER);
    EXPECT_EQ(GiveData(*column.control.Get()), E_POINTER);
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{Entry(kFailure, "Standard Stats error attempting to create the control."),
                                                       Entry(kFailure, "Column Stats error attempting to create the control."),
                                                       Entry(E_POINTER, "Standard Stats unable to set up the data."),
                                                       Entry(E_POINTER, "Column Stats unable to set up the data.")}));
}

template <class C>
void ExpectDrawingFailureLogged(const char* subject)
{
    Hosted<C> host{QSize(400, 60), false};
    ASSERT_EQ(host.control->SetLocale(1033), S_OK);
    // The broken font must be in place before the first drawing. The smart pointer from Make is a
    // temporary that ends with this statement, so the site has to keep its own reference.
    host.site->SetSiteAmbient(platform::ui::DISPID_AMBIENT_FONT,
                              com::Variant(static_cast<IDispatch*>(BrokenFont::Make().Get())));
    const LogWatch log;
    host.Grab();
    EXPECT_EQ(StatsFailures::DrawOnPaperOf(*host.control.Get()), S_OK);
    const std::vector<std::string> entries = log.Entries();
    // One entry at least is due from the window and one from paper. The number is bounded only
    // from below because a window may be painted more than once, and the loop then checks every
    // entry.
    ASSERT_GE(entries.size(), 2u);
    for (const std::string& entry : entries)
        EXPECT_EQ(entry, Entry(kFailure, std::string(subject) + " error attempting to draw the control."));
}

TEST_F(StatsFailures, ADrawingFailureIsLoggedAndTheDrawingReportsSuccess)
{
    ExpectDrawingFailureLogged<CoStatsStandard>("Standard Stats");
    ExpectDrawingFailureLogged<CoStatsColumn>("Column Stats");
}

} // namespace

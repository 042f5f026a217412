// The printed reports on paper: each report of the fixture patient printed
// through the print cycle into a PDF file (A4, 600 dpi) and read back with
// pdftotext -bbox. Where blocks sit in inches, what they print, and the
// patient data the store would refuse (targets of 0, an unknown date format,
// a unit the meter cannot show), given through replaced interfaces.
#include "reports/screens/tests/PrintedPdfPages.h"

#include "reports/screens/src/blocks/CBlockAddress.h"
#include "reports/screens/src/blocks/CBlockBgTargets.h"
#include "reports/screens/src/blocks/CBlockMeterSettings.h"
#include "reports/screens/src/blocks/CBlockPump.h"
#include "reports/screens/src/blocks/CBlockRegimen.h"
#include "reports/screens/src/blocks/CBlockTimeBlocks.h"
#include "reports/screens/src/printed/CReportCommonBlockList.h"
#include "reports/screens/src/printed/CRptPrintedMeterSetup.h"
#include "reports/screens/src/printed/CRptPrintedPatientProfile.h"
#include "reports/common/COrvControlModuleExt.h"

#include "VelReport/CConversions.h"
#include "platform/com/Bstr.h"
#include "platform/gdi/DeviceCaps.h"
#include "testing/FixturePatient.h"
#include "testing/WidgetApplication.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <typeinfo>

using namespace VELMETAPATIENTLib;
using namespace VELORVIADATALib;
namespace gdi = platform::gdi;
using beacon::testing::FixturePatient;
using printed_pdf::Box;
using printed_pdf::Line;
using printed_pdf::Observed;
using printed_pdf::PrintedPages;

namespace {

// An interface object that lives on the test's stack.
template <class I>
class StackObject : public I {
public:
    // Answers only for I's own id and for IUnknown; other ids get a null pointer and
    // E_NOINTERFACE. No reference is counted on success, since the counts below are fixed.
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (iid != I::Iid && iid != IID_IUnknown) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<I*>(this);
        return S_OK;
    }
    // The counts are constants and Release deletes nothing, so a smart pointer can take and drop
    // this object without destroying it. In return a held reference does not keep it alive: the
    // object must outlive the pointers handed out.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

// Targets as given, whatever the store would accept.
class GivenTargets : public StackObject<IPersonalGoals> {
public:
    // The three numbers are the high, low and hypo limits, in the order Targets() fills them.
    _S_TARGET_INFO bg{PARAM_BG, 0, 0, 0};
    HRESULT GetAllTargets(_S_TARGET_INFO**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetTarget(_S_TARGET_INFO* target) override
    {
        // The caller names the wanted measurement in the structure it passes in. Blood glucose
        // alone is answered, and then the whole structure is overwritten.
        if (target->eMeasParam != PARAM_BG) return E_INVALIDARG;
        *target = bg;
        return S_OK;
    }
    HRESULT PutTarget(_S_TARGET_INFO*) override { return E_NOTIMPL; }
    HRESULT PutTargets(_S_TARGET_INFO*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT ValidateTargets(_S_TARGET_INFO*, _S_TARGET_INFO_VALIDATION*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT GetValidationCriteria(_E_MEAS_PARAM, _S_TARGET_INFO_CRITERIA*) override { return E_NOTIMPL; }
};

// Meter options as given, in English.
class GivenMeterSetup : public StackObject<IMeterSetup> {
public:
    // Options() changes only the unit and the date format, so the other values here reach the
    // paper as they stand: the 24 hour clock and the half unit increment are expected as "Time
    // format: 24 hour" and "Insulin increment: 0.5 units".
    _S_METER_OPTIONS options{UNIT_MGDL, DATFMT_EURO, TIMFMT_24HR, DECFMT_PERIOD, 1, 0, INSINC_HALF_UNIT, 1};
    HRESULT GetMeterLanguage(_E_METER_LANGUAGE* language) override
    {
        *language = MTRLANG_ENGLISH;
        return S_OK;
    }
    HRESULT GetMeterOptions(_S_METER_OPTIONS* out) override
    {
        *out = options;
        return S_OK;
    }
    HRESULT GetMeterTextLanguages(_E_METER_LANGUAGE**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT PutMeterLanguage(_E_METER_LANGUAGE) override { return E_NOTIMPL; }
    HRESULT PutMeterOptions(_S_METER_OPTIONS*) override { return E_NOTIMPL; }
    HRESULT PutMeterTextLanguages(_E_METER_LANGUAGE*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT ValidateMeterLanguage(_E_METER_LANGUAGE, _E_VALIDATION*) override { return E_NOTIMPL; }
    HRESULT ValidateMeterTextLanguages(_E_METER_LANGUAGE*, _E_VALIDATION*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT ValidateMeterOptions(_S_METER_OPTIONS*, _S_METER_OPTIONS_VALIDATION*) override { return E_NOTIMPL; }
    HRESULT GetMeterLanguageValidationCriteria(_S_METER_LANG_CRITERIA*) override { return E_NOTIMPL; }
    HRESULT GetMeterOptionsValidationCriteria(_S_METER_OPTIONS_CRITERIA*) override { return E_NOTIMPL; }
};

// The patient's time blocks as given: before breakfast from midnight.
class GivenTimeBlocks : public StackObject<VELMETAPATIENTLib::ITimeBlocks> {
public:
    HRESULT GetTimeBlocks(_S_TIME_BLOCK** blocks, std::int16_t* count) override
    {
        // Times of day are fractions of a day, so 8 * hour is 0.333, or 8:00 AM. A block holds
        // only its start; its end follows from the start of the next one.
        constexpr double hour = 1.0 / 24;
        const _S_TIME_BLOCK given[] = {{TMBLK_BEFORE_BFAST, 0},        {TMBLK_AFTER_BFAST, 8 * hour},
                                       {TMBLK_BEFORE_LUNCH, 11 * hour}, {TMBLK_AFTER_LUNCH, 13 * hour},
                                       {TMBLK_BEFORE_DINNER, 17 * hour}, {TMBLK_AFTER_DINNER, 19 * hour},
                                       {TMBLK_EVENING, 21 * hour},      {TMBLK_NIGHT, 22 * hour}};
        *blocks = static_cast<_S_TIME_BLOCK*>(CoTaskMemAlloc(sizeof given));
        // The copy goes into CoTaskMemAlloc memory because, by COM convention, the caller frees an
        // array returned this way. The local array would be gone after the return.
        std::memcpy(*blocks, given, sizeof given);
        *count = 8;
        return S_OK;
    }
    HRESULT PutTimeBlocks(_S_TIME_BLOCK*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT ValidateTimeBlocks(_S_TIME_BLOCK*, _S_TIME_BLOCK_VALIDATION*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT GetValidationCriteria(_S_TIME_BLOCK_CRITERIA*) override { return E_NOTIMPL; }
};

// The fixture patient with some of its interfaces replaced.
class PatientView : public StackObject<IUnknown> {
public:
    // The patient is kept as a plain pointer with no reference counted, so it has to outlive the
    // view.
    explicit PatientView(IUnknown* patient) : patient_(patient) {}
    // Replacing the same interface twice keeps the later object. The pointer is not counted
    // either, so the object must live as long as the view is queried.
    void Replace(const IID& iid, IUnknown* itf) { replaced_[iid] = itf; }
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        // Replacements are looked up first and everything else goes to the wrapped patient. That
        // includes IUnknown, so a caller meets the replacements only while it queries the view
        // itself and not a pointer it got from the wrapped patient.
        for (const auto& [id, itf] : replaced_)
            if (id == iid) return itf->QueryInterface(iid, out);
        return patient_->QueryInterface(iid, out);
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

private:
    IUnknown* patient_;
    // An IID has no ordering of its own, so the map compares the raw bytes. The order means
    // nothing; it only has to be consistent for the keys to be found again.
    std::map<IID, IUnknown*, bool (*)(const IID&, const IID&)> replaced_{
        [](const IID& a, const IID& b) { return std::memcmp(&a, &b, sizeof a) < 0; }};
};

// The texts of a patient record given in place of the stored one.
struct PatientRecord {
    std::string firstName, lastName, city, postalCode;
    // A record whose strings the printed report takes over (and frees).
    _S_PATIENT_INFO Handed() const
    {
        // Zeroed first, so the fields not set below stay null or 0 in the record handed over.
        _S_PATIENT_INFO info{};
        // Each call allocates a new set of strings. As a report takes over the set it is given, a
        // second SetPatientInfo needs a second call of Handed and not the same structure again.
        info.pszFirstName = platform::com::AllocBstr(firstName);
        info.pszLastName = platform::com::AllocBstr(lastName);
        info.pszCity = platform::com::AllocBstr(city);
        info.pszPostalCode = platform::com::AllocBstr(postalCode);
        return info;
    }
};

// Base classes are constructed in the order they are listed, so standing first in PrintedPagesPdf
// makes the widget application exist before the test object is built and its body creates reports
// or images. The static suite set-up runs earlier still.
struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

class PrintedPagesPdf : private WidgetApplicationFirst, public ::testing::Test {
protected:
    // PrintedData inherits this pair, and GoogleTest runs it once for each suite, so the fixture
    // patient is created, deleted and created anew. Within one suite all tests share the patient,
    // so a test that changes stored data has to change it back.
    static void SetUpTestSuite()
    {
        fixture = new FixturePatient(FixturePatient::Diary::None);
        // 1033 is the US English locale; the texts the tests expect are the English ones.
        ASSERT_TRUE(ThisControlModule().Init(1033));
    }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
    }

    // Prints report R (model string `nameId`) of `patient`, with `record`
    // given in place of the stored one when it is not null.
    template <class R>
    PrintedPages Print(Observed<R>& report, std::uint32_t nameId, IUnknown* patient,
                       const PatientRecord* record = nullptr)
    {
        // The model gets its patient before InitializeReport, and the report gets the finished
        // model before a record is put over the stored one. The model lives only for this call, so
        // a report used again afterwards has to be initialized with another model.
        CReportCommonBlockList model(nameId);
        model.PutMetaPatient(platform::com::ComPtr<IUnknown>(patient));
        model.InitializeReport();
        report.Initialize(&model);
        if (record) {
            _S_PATIENT_INFO info = record->Handed();
            report.SetPatientInfo(&info);
        }
        return printed_pdf::PrintToPdf(report);
    }

    static FixturePatient* fixture;
};

FixturePatient* PrintedPagesPdf::fixture = nullptr;

constexpr double kInch = 72; // points

// Whole levels of half an inch right of the body's left edge, from 1 (a heading).
int LevelOf(const Line& line, double bodyLeft) { return static_cast<int>(std::lround((line.left - bodyLeft) / (kInch / 2))); }

// Compares two sources: the rectangles the report noted in device units, turned into points by
// pages, and the lines pdftotext found in the finished file. A fatal check leaves only this
// function, so the calling test goes on to its next report; `what` tells in the message which one
// failed.
template <class R>
void ExpectBlocksInInches(const Observed<R>& report, const PrintedPages& pages, const char* what)
{
    ASSERT_EQ(pages.result.outcome, platform::print::PrintOutcome::Printed) << what << pages.result.message;
    ASSERT_FALSE(report.placed.empty()) << what;
    // At 600 dpi one point is 600 / 72 = 8.33 device units, so a body edge 300 units from the
    // paper's edge lies at 36 points.
    const double bodyLeft = pages.X(report.body.left);
    // The first block a quarter inch below the engine's body, its heading
    // half an inch and its lines an inch right of the body's left edge.
    EXPECT_NEAR(pages.Y(report.placed.front().rectangle.top) - pages.Y(report.engineBody.top), kInch / 4, 0.2) << what;
    // Pages count from 1, and the first placed block is taken to be on the first page.
    const std::vector<Line> first = pages.Inside(pages.BoxOf(1, report.placed.front().rectangle));
    // Both a heading and one line below it are read next, so fewer than two lines must stop the
    // function here.
    ASSERT_GE(first.size(), 2u) << what;
    EXPECT_NEAR(first[0].left - bodyLeft, kInch / 2, 0.5) << what << ": " << first[0].text;
    EXPECT_NEAR(first[1].left - bodyLeft, kInch, 0.5) << what << ": " << first[1].text;
    for (std::size_t i = 0; i < report.placed.size(); ++i) {
        const auto& block = report.placed[i];
        const Box box = pages.BoxOf(block.page, block.rectangle);
        const std::vector<Line> lines = pages.Inside(box);
        ASSERT_FALSE(lines.empty()) << what << " block " << i << " " << block.kind;
        // The first line starts at the block's top; every line at a level.
        EXPECT_NEAR(lines.front().top, box.top, 1.5) << what << " block " << i << ": " << lines.front().text;
        for (const Line& line : lines) {
            EXPECT_NEAR(line.left - bodyLeft, LevelOf(line, bodyLeft) * kInch / 2, 0.5) << what << ": " << line.text;
            EXPECT_GE(LevelOf(line, bodyLeft), 1) << what << ": " << line.text;
        }
        // The gap below can only be measured between neighbours on one page; the last block and
        // the last one before a page break have none.
        if (i + 1 == report.placed.size() || report.placed[i + 1].page != block.page) continue;
        // The next block a sixteenth of an inch below this one's height;
        // nothing of this one reaches into it.
        const double nextTop = pages.Y(report.placed[i + 1].rectangle.top);
        // Measured from the height the block reports, not from the bottom of its rectangle. A
        // sixteenth of an inch is 4.5 points or 37.5 device units, so rounding to a whole unit
        // shifts it by 0.06 points, well within the tolerance.
        EXPECT_NEAR(nextTop - pages.Y(block.rectangle.top + block.height), kInch / 16, 0.2) << what << " block " << i;
        EXPECT_LE(lines.back().bottom, nextTop + 0.5) << what << " block " << i << ": " << lines.back().text;
    }
}

TEST_F(PrintedPagesPdf, BlocksSitOnThePaperInInches)
{
    Observed<CRptPrintedPatientProfile> profile;
    const PrintedPages profilePages = Print(profile, 103, fixture->Patient());
    ExpectBlocksInInches(profile, profilePages, "patient profile");
    Observed<CRptPrintedMeterSetup> setup;
    const PrintedPages setupPages = Print(setup, 162, fixture->Patient());
    ExpectBlocksInInches(setup, setupPages, "meter set-up");
}

TEST_F(PrintedPagesPdf, TheRegimenRunsFromNightToEvening)
{
    Observed<CRptPrintedMeterSetup> setup;
    const PrintedPages pages = Print(setup, 162, fixture->Patient());
    std::vector<std::string> headings;
    for (const auto& block : setup.placed) {
        // The kind was noted as the typeid name of the block, so it has to be compared with the
        // name from typeid as well.
        if (block.kind != typeid(CBlockRegimen).name()) continue;
        // The headings are told from the dose and event lines by the bracket that opens their time
        // range.
        for (const Line& line : pages.Inside(pages.BoxOf(block.page, block.rectangle)))
            if (line.text.find('(') != std::string::npos) headings.push_back(line.text);
    }
    // Compares the whole list, so a missing, additional or moved heading fails. Each range ends a
    // minute before the next block starts: breakfast at 6:00 AM makes the night, which runs over
    // midnight, end at 5:59 AM.
    EXPECT_EQ(headings, (std::vector<std::string>{
                            "Night (10:00 PM - 5:59 AM)", "Before Breakfast (6:00 AM - 7:59 AM)",
                            "After Breakfast (8:00 AM - 10:59 AM)", "Before Lunch (11:00 AM - 12:59 PM)",
                            "After Lunch (1:00 PM - 4:59 PM)", "Before Dinner (5:00 PM - 6:59 PM)",
                            "After Dinner (7:00 PM - 8:59 PM)", "Evening (9:00 PM - 9:59 PM)"}));
}

// One way the patient's data can be, the report that prints it, and what
// the reader finds.
struct DataCase {
    const char* name;
    bool profile; // the patient profile, else the meter set-up
    // Runs before the report is made. It can change the objects it is given and hook them into the
    // view, while the pump is the stored one of the shared fixture patient.
    std::function<void(PatientView&, GivenTargets&, GivenMeterSetup&, PatientRecord&, IPump*)> given;
    // Filling the record in `given` is not enough; it reaches the report only when this is true.
    bool overrideRecord;
    // Has to be a class that occurs in the chosen report, as the test fails when no such block is
    // found.
    const std::type_info* block;     // the block whose height is compared with its drawing
    // 0 means the drawing fills the height exactly. With 1, Height counts one text line that Draw
    // leaves out, as for the empty address, where only the heading is printed.
    int linesShort;                  // text lines the drawing ends above Height
    std::vector<std::string> lines;  // whole lines printed
    std::vector<std::string> absent; // texts no line holds
    // Not read for the patient profile, whose rows hold 0.
    int pumpBlocks;                  // meter set-up only
};

// GoogleTest finds this function through the namespace of DataCase and shows the name in its
// messages instead of the raw bytes of the structure.
void PrintTo(const DataCase& c, std::ostream* os) { *os << c.name; }

class PrintedData : public PrintedPagesPdf, public ::testing::WithParamInterface<DataCase> {};

// Works in two passes over one report object: first it is printed to a PDF file and its text
// checked, then it is set up again on an image with the same resolution so that single blocks can
// be measured.
TEST_P(PrintedData, PrintsWhatThePatientHolds)
{
    const DataCase& c = GetParam();
    // The view and the replaced interfaces are plain locals that are not kept alive by references.
    // They are declared before the report, so they are destroyed after it.
    PatientView patient(fixture->Patient());
    GivenTargets targets;
    GivenMeterSetup meter;
    PatientRecord record;
    platform::com::ComPtr<IPump> pump;
    ASSERT_EQ(fixture->Patient()->QueryInterface(IPump::Iid, pump.ReleaseAndGetVoidAddress()), S_OK);
    c.given(patient, targets, meter, record, pump.Get());
    // A destructor does this so that the pump is switched on again even when a fatal check leaves
    // the test early. Without it the cases after PumpOff would find the shared patient's pump
    // still off.
    struct PumpBackOn {
        IPump* pump;
        ~PumpBackOn() { pump->PutPumpStatus(1); }
    } pumpBackOn{pump.Get()};

    std::unique_ptr<CRptPrintedBlockList> kept;
    PrintedPages pages;
    // Copied out of the branches because `placed` belongs to the Observed class and cannot be
    // reached through the base pointer that keeps the report.
    std::vector<std::string> kinds;
    if (c.profile) {
        auto report = std::make_unique<Observed<CRptPrintedPatientProfile>>();
        pages = Print(*report, 103, &patient, c.overrideRecord ? &record : nullptr);
        for (const auto& b : report->placed) kinds.push_back(b.kind);
        kept = std::move(report);
    } else {
        auto report = std::make_unique<Observed<CRptPrintedMeterSetup>>();
        pages = Print(*report, 162, &patient);
        for (const auto& b : report->placed) kinds.push_back(b.kind);
        kept = std::move(report);
    }
    ASSERT_EQ(pages.result.outcome, platform::print::PrintOutcome::Printed) << pages.result.message;
    // Set SHOW_PDF_TEXT to see page, left, top and text of each line, for finding out why an
    // expected one is not matched.
    if (std::getenv("SHOW_PDF_TEXT"))
        for (const Line& line : pages.lines) std::fprintf(stderr, "%d %6.1f %6.1f %s\n", line.page, line.left, line.top, line.text.c_str());
    // An expected text must equal a whole line, while an absent one must not occur even as part of
    // a line.
    for (const std::string& line : c.lines) EXPECT_TRUE(pages.Has(line)) << "no line \"" << line << "\"";
    for (const std::string& text : c.absent) EXPECT_FALSE(pages.HasPart(text)) << "printed: " << text;
    if (!c.profile) {
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), std::string(typeid(CBlockPump).name())), c.pumpBlocks);
    }

    // The block's drawing against its height, on a page of the same printer.
    gdi::DeviceCaps caps;
    // A4 is 210 x 297 mm, which at 600 dpi gives 210 / 25.4 * 600 = 4960 by 7016 dots, the sizes
    // set below.
    caps.technology = gdi::DT_RASPRINTER;
    caps.logPixelsX = caps.logPixelsY = 600;
    caps.horzRes = 4960;
    caps.vertRes = 7016;
    // The device context draws into this image, so the image is declared first and outlives it.
    QImage paper(caps.horzRes, caps.vertRes, QImage::Format_RGB32);
    gdi::CDC dc;
    ASSERT_TRUE(dc.CreateForImage(paper, caps));
    // The model of the first pass ended with Print, so the report is given a new one of the same
    // kind, and below it a newly allocated record.
    CReportCommonBlockList model(c.profile ? 103 : 162);
    model.PutMetaPatient(platform::com::ComPtr<IUnknown>(&patient));
    model.InitializeReport();
    kept->Initialize(&model);
    if (c.overrideRecord) {
        _S_PATIENT_INFO info = record.Handed();
        kept->SetPatientInfo(&info);
    }
    // The calls keep the order of the print cycle: prepare, begin with the device context,
    // measure, end. No page is printed in between.
    int go = 1;
    platform::print::CPrintInfo info;
    kept->PreparePrinting(&go, &info);
    kept->BeginPrinting(&dc, &info);
    bool found = false;
    for (const auto& entry : kept->Entries()) {
        // typeid of the dereferenced block compares its actual class. Several blocks can match,
        // such as the four of the pump, and each is measured.
        if (typeid(*entry.block) != *c.block) continue;
        found = true;
        // The drawing starts an inch from the top and left. Draw returns the position where it
        // ended, so the top is taken off: an end at 1450 means 850 units drawn.
        const gdi::CRect rect(600, 600, 4000, 7000);
        const int height = entry.block->Height(&dc);
        const int drawn = entry.block->Draw(&dc, &info, rect) - rect.top;
        EXPECT_EQ(height - drawn, c.linesShort * CBlockProfile::FontHeight(&dc, CBlockProfile::Font::Text));
    }
    // Without this a report that lacks the block would pass with nothing measured.
    EXPECT_TRUE(found);
    kept->EndPrinting(&dc, &info);
}

using Given = std::function<void(PatientView&, GivenTargets&, GivenMeterSetup&, PatientRecord&, IPump*)>;

const Given kAsStored = [](PatientView&, GivenTargets&, GivenMeterSetup&, PatientRecord&, IPump*) {};

Given Targets(double high, double low, double hypo)
{
    // Captured by value, because the function runs long after this call has returned. The limits
    // take effect only through Replace; until then the view answers with the stored goals.
    return [=](PatientView& patient, GivenTargets& targets, GivenMeterSetup&, PatientRecord&, IPump*) {
        targets.bg = {PARAM_BG, high, low, hypo};
        patient.Replace(IPersonalGoals::Iid, &targets);
    };
}

Given Options(_E_UNIT_OF_MEAS unit, _E_METER_DATE_FMT date)
{
    return [=](PatientView& patient, GivenTargets&, GivenMeterSetup& meter, PatientRecord&, IPump*) {
        meter.options.eBGUnits = unit;
        meter.options.eDateFmt = date;
        patient.Replace(IMeterSetup::Iid, &meter);
    };
}

// A patient record of only a name and the given address texts.
Given Address(const char* city, const char* postal)
{
    // Only the two pointers are captured, so the texts must last until the test runs, as string
    // literals do. An empty text is still handed over as a string and not as null.
    return [=](PatientView&, GivenTargets&, GivenMeterSetup&, PatientRecord& record, IPump*) {
        record.firstName = "Ann";
        record.lastName = "Unsaved";
        record.city = city;
        record.postalCode = postal;
    };
}

const Given kBreakfastFromMidnight = [](PatientView& patient, GivenTargets&, GivenMeterSetup&, PatientRecord&, IPump*) {
    // Static because the view keeps only the pointer, which is used after this function has
    // returned.
    static GivenTimeBlocks blocks;
    patient.Replace(VELMETAPATIENTLib::ITimeBlocks::Iid, &blocks);
};

// Changes the stored patient itself and not the view, which is why the test switches the pump back
// on at its end. A failed check here leaves only this function.
const Given kPumpOff = [](PatientView&, GivenTargets&, GivenMeterSetup&, PatientRecord&, IPump* pump) {
    ASSERT_EQ(pump->PutPumpStatus(0), S_OK);
};

// The name of each row becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores. With breakfast starting at 0:00 the night ends at 11:59 PM, hence "5:59
// AM" must be absent. An unknown date format drops its line from height and drawing alike (0 lines
// short), whereas a unit that cannot be shown is still counted in the height (1 line short).
INSTANTIATE_TEST_SUITE_P(
    Table, PrintedData,
    ::testing::Values(
        DataCase{"StoredTimeBlocks", true, kAsStored, false, &typeid(CBlockTimeBlocks), 0,
                 {"Night 10:00 PM - 5:59 AM", "Before Breakfast 6:00 AM - 7:59 AM", "Evening 9:00 PM - 9:59 PM"}, {}, 0},
        DataCase{"NightBeforeAMidnightStart", true, kBreakfastFromMidnight, false, &typeid(CBlockTimeBlocks), 0,
                 {"Night 10:00 PM - 11:59 PM", "Before Breakfast 12:00 AM - 7:59 AM"}, {"5:59 AM"}, 0},
        DataCase{"StoredTargets", true, kAsStored, false, &typeid(CBlockBgTargets), 0,
                 {"High limit: 180 mg/dL", "Low limit: 70 mg/dL", "Hypo limit: 50 mg/dL"}, {}, 0},
        DataCase{"TargetsOfZero", true, Targets(0, 0, 0), false, &typeid(CBlockBgTargets), 0,
                 {"High limit: mg/dL", "Low limit: mg/dL", "Hypo limit: mg/dL"}, {"limit: 180", "limit: 0"}, 0},
        DataCase{"CityAndPostalCodeOnly", true, Address("Bradford", "BD1 1AA"), true, &typeid(CBlockAddress), 0,
                 {"Address", "Bradford, BD1 1AA"}, {"Harbour", "United Kingdom", "Phone: 0113 496 0000"}, 0},
        DataCase{"NoAddressAtAll", true, Address("", ""), true, &typeid(CBlockAddress), 1, {"Address"},
                 {"Harbour", "Bradford", "Phone: 0113 496 0000"}, 0},
        DataCase{"StoredMeterOptions", false, kAsStored, false, &typeid(CBlockMeterSettings), 0,
                 {"Date format: Day.Month.Year", "Blood glucose unit: mg/dL", "Insulin increment: 0.5 units"}, {}, 4},
        DataCase{"DateFormatUnknown", false, Options(UNIT_MGDL, DATFMT_UNKNOWN), false, &typeid(CBlockMeterSettings), 0,
                 {"Time format: 24 hour", "Blood glucose unit: mg/dL"}, {"Date format:"}, 4},
        DataCase{"UnitTheMeterCannotShow", false, Options(static_cast<_E_UNIT_OF_MEAS>(7), DATFMT_US), false,
                 &typeid(CBlockMeterSettings), 1, {"Date format: Month/Day/Year", "Insulin increment: 0.5 units"},
                 {"Blood glucose unit:"}, 4},
        DataCase{"PumpOn", false, kAsStored, false, &typeid(CBlockPump), 0,
                 {"Insulin pump in use", "Active basal profile: 2", "Basal profile 1", "12:00 AM - 5:59 AM: 0.8 U/h",
                  "6:00 AM - 9:59 PM: 1.1 U/h", "10:00 PM - 11:59 PM: 0.9 U/h", "Basal profile 3",
                  "12:00 AM - 11:59 PM: 1.0 U/h"},
                 {"No insulin pump in use"}, 4},
        DataCase{"PumpOff", false, kPumpOff, false, &typeid(CBlockPump), 0, {"Insulin Pump", "No insulin pump in use"},
                 {"Basal profile", "Active basal profile", "U/h"}, 1},
        DataCase{"RegimenDosesAndEvents", false, kAsStored, false, &typeid(CBlockRegimen), 0,
                 {"Insulin 1: Regular, 2", "Insulin 1: Regular, 2.1", "Stress", "Illness", "None"}, {}, 4}),
    [](const auto& info) { return info.param.name; });

} // namespace

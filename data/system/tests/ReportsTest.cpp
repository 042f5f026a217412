// Report definitions of the system data object over a real database: new
// sequences one above the highest, reads by group in sequence order, the
// settings text and its limit, and records that fail their checks change
// nothing stored.
#include "DatabaseFailures.h"
#include "OrviaServerFixture.h"

#include "platform/com/Bstr.h"

using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::BstrToUtf8;
using platform::com::ComPtr;

namespace {

// Drives the report calls of IReports on an initialized store and checks what ends up stored as
// well as the result codes. A Report holds plain strings with usable defaults, ReportRecord turns
// it into the structure the interface takes, and the fixture wraps the calls in helpers that also
// free what comes back. Sequences tie the steps together: AddReport writes the assigned one into
// the record, and later reads, updates and deletes name the report by it. Where the interface
// cannot produce a state, the tests change the table directly with SQL.
struct Report {
    _E_REPORT_GROUP group = RPTGRP_CUSTOM;
    std::string guid = "{6A1B2C3D-0000-4000-8000-00000000000A}";
    std::string name = "My screen";
    std::string settings{};
};

// A record holding its own strings.
class ReportRecord {
public:
    // Sequence 0 suits AddReport, which fills in its own; updates pass the stored one. The version
    // is fixed at "7" so that a read giving "0" proves the caller's version was dropped.
    explicit ReportRecord(const Report& r, std::int16_t sequence = 0)
        : guid_(r.guid), name_(r.name), version_("7"), settings_(r.settings)
    {
        // The structure only borrows the string pointers, so it is usable no longer than this
        // object lives.
        record_ = {r.group, sequence, guid_.Get(), name_.Get(), version_.Get(), settings_.Get()};
    }
    // Lets a test write &record where the interface wants a _S_REPORT_INFO*. The plain address of
    // a ReportRecord is therefore not available through &.
    _S_REPORT_INFO* operator&() { return &record_; }
    std::int16_t sequence() const { return record_.nSequence; }

private:
    Bstr guid_, name_, version_, settings_;
    _S_REPORT_INFO record_{};
};

class ReportsTest : public OrviaData::testing::OrviaServerFixture {
protected:
    // The base set-up has to come first, and the store is initialized before IReports is asked of
    // the same object.
    void SetUp() override
    {
        OrviaServerFixture::SetUp();
        store = InitializedStore();
        reports = store.As<IReports>();
    }

    // Returns the sequence that the call wrote into the record. The check does not stop the test,
    // so a refused add carries on with the 0 the record started with.
    std::int16_t Add(const Report& r)
    {
        ReportRecord record(r);
        EXPECT_EQ(reports->AddReport(&record), S_OK) << r.name;
        return record.sequence();
    }

    // The sequences and class identifiers of a group, as the store lists them.
    std::vector<std::pair<std::int16_t, std::string>> Group(_E_REPORT_GROUP group)
    {
        _S_REPORT_INFO_MINI* all = nullptr;
        // With -1 the loop below does not run if the call fails without setting the count.
        std::int16_t count = -1;
        EXPECT_EQ(reports->GetAllReportsForGroup(group, &all, &count), S_OK);
        std::vector<std::pair<std::int16_t, std::string>> result;
        for (std::int16_t i = 0; i < count; ++i) {
            result.emplace_back(all[i].nSequence, BstrToUtf8(all[i].pszRptGUID));
            // Each identifier is a string of its own that the caller must free, after it is copied
            // and before the array holding its pointer goes.
            SysFreeString(all[i].pszRptGUID);
        }
        CoTaskMemFree(all);
        return result;
    }

    // A failed read also yields an empty text, so the text alone cannot tell a missing report from
    // empty settings; the expected result code makes the difference.
    std::string Settings(std::int16_t sequence, HRESULT expected = S_OK)
    {
        BSTR settings = nullptr;
        EXPECT_EQ(reports->GetSettings(sequence, &settings), expected);
        const std::string text = BstrToUtf8(settings);
        SysFreeString(settings);
        return text;
    }

    ComPtr<IOrvDataInit> store;
    ComPtr<IReports> reports;
};

TEST_F(ReportsTest, SequencesComeOneAboveTheHighest)
{
    EXPECT_EQ(Add({}), 1);
    EXPECT_EQ(Add({}), 2);
    // Inserted by SQL because AddReport picks its own sequence. The jump to 5 tells the rules
    // apart: one above the highest gives 6, one above the row count would give 4.
    Execute(
        "INSERT INTO REPORT (\"Group\", Sequence, RptGUID, Name, Version, Settings) VALUES (2, 5, 'g', 'n', 0, '')");
    EXPECT_EQ(Add({}), 6);
    ASSERT_EQ(reports->DeleteReport(6), S_OK);
    ASSERT_EQ(reports->DeleteReport(2), S_OK);
    EXPECT_EQ(Add({}), 6); // the highest left is 5; the gap at 2 stays
    // Sequences 1, 5 and 6 remain. The row inserted by SQL under group 2 is counted here too, so
    // that number has to be the value of RPTGRP_CUSTOM.
    EXPECT_EQ(Group(RPTGRP_CUSTOM).size(), 3u);
}

TEST_F(ReportsTest, ReadsByGroupInSequenceOrder)
{
    // The groups are interleaved to show that one numbering runs across all of them: the six adds
    // get 1 to 6, which leaves custom with 1, 4 and 6, personal with 2 and 5, and standard with 3.
    const struct {
        _E_REPORT_GROUP group;
        const char* guid;
    } added[] = {{RPTGRP_CUSTOM, "c1"}, {RPTGRP_PERSONAL, "p1"}, {RPTGRP_STANDARD, "s1"},
                 {RPTGRP_CUSTOM, "c2"}, {RPTGRP_PERSONAL, "p2"}, {RPTGRP_CUSTOM, "c3"}};
    for (const auto& a : added) Add({a.group, a.guid, "Screen"});

    using List = std::vector<std::pair<std::int16_t, std::string>>;
    EXPECT_EQ(Group(RPTGRP_CUSTOM), (List{{1, "c1"}, {4, "c2"}, {6, "c3"}}));
    EXPECT_EQ(Group(RPTGRP_PERSONAL), (List{{2, "p1"}, {5, "p2"}}));
    EXPECT_EQ(Group(RPTGRP_STANDARD), (List{{3, "s1"}}));
    // Asking for the unknown group is no error; it succeeds with an empty list, although a record
    // of that group cannot be stored.
    EXPECT_EQ(Group(RPTGRP_UNKNOWN), List{});

    ASSERT_EQ(reports->DeleteAllReportsForGroup(RPTGRP_CUSTOM), S_OK);
    EXPECT_EQ(Group(RPTGRP_CUSTOM), List{});
    EXPECT_EQ(Group(RPTGRP_PERSONAL), (List{{2, "p1"}, {5, "p2"}}));
    EXPECT_EQ(reports->DeleteAllReportsForGroup(RPTGRP_CUSTOM), S_OK); // nothing left to delete
    // Deleting a sequence that was never given out succeeds as well, unlike reading or updating
    // one.
    EXPECT_EQ(reports->DeleteReport(99), S_OK);
}

TEST_F(ReportsTest, ReadBackWithVersionZeroAndTextsAsGiven)
{
    // The quotes, semicolon and comment dashes would break a statement pasted together from the
    // texts. The doubled quote in the settings must come back doubled, not folded into one.
    const Report r{RPTGRP_PERSONAL, "{GUID}", "Dad's \"weekly\" view'; --", "Days=7;Title='It''s me'"};
    const std::int16_t sequence = Add(r);
    _S_REPORT_INFO read{};
    // Only the sequence is input; the call fills in the rest, including four strings that the
    // caller has to free.
    read.nSequence = sequence;
    ASSERT_EQ(reports->GetReportInfo(&read), S_OK);
    EXPECT_EQ(read.eGroup, RPTGRP_PERSONAL);
    EXPECT_EQ(read.nSequence, sequence);
    EXPECT_EQ(BstrToUtf8(read.pszRptGUID), r.guid);
    EXPECT_EQ(BstrToUtf8(read.pszName), r.name);
    EXPECT_EQ(BstrToUtf8(read.pszVersion), "0"); // the caller's "7" is not kept
    EXPECT_EQ(BstrToUtf8(read.pszSettings), r.settings);
    for (BSTR text : {read.pszRptGUID, read.pszName, read.pszVersion, read.pszSettings}) SysFreeString(text);

    Report changed = r;
    changed.name = "Renamed";
    changed.settings = "";
    ReportRecord update(changed, sequence);
    ASSERT_EQ(reports->PutReportInfo(&update), S_OK);
    // Empty settings replace the earlier text rather than being taken as "leave unchanged".
    EXPECT_EQ(Settings(sequence), "");
    // An update never inserts: 42 was not given out, so the same valid record is refused under it.
    ReportRecord missing(changed, 42);
    EXPECT_EQ(reports->PutReportInfo(&missing), E_ODT_RECORD_NOT_FOUND);

    ASSERT_EQ(reports->DeleteReport(sequence), S_OK);
    _S_REPORT_INFO gone{};
    gone.nSequence = sequence;
    EXPECT_EQ(reports->GetReportInfo(&gone), E_ODT_RECORD_NOT_FOUND);
    // A read that finds nothing leaves the string pointers null, so there is nothing to free.
    EXPECT_EQ(gone.pszName, nullptr);
    EXPECT_EQ(Settings(sequence, E_ODT_RECORD_NOT_FOUND), "");
}

TEST_F(ReportsTest, SettingsUpTo254Characters)
{
    const std::int16_t sequence = Add({});
    const struct {
        const char* name;
        std::int16_t sequence;
        std::string settings;
        HRESULT result;
    } cases[] = {
        {"254 characters", sequence, std::string(254, 's'), S_OK},
        {"255 characters", sequence, std::string(255, 'x'), E_ODT_VALIDATION_ERR},
        {"quotes", sequence, "a='b'; DROP TABLE REPORT", S_OK},
        {"negative sequence", -1, "x", E_ODT_INVALID_ARG},
        {"no such report", 77, "x", E_ODT_RECORD_NOT_FOUND},
    };
    // Starts empty because the report was added with empty settings.
    std::string stored;
    for (const auto& c : cases) {
        Bstr settings(c.settings);
        EXPECT_EQ(reports->PutSettings(c.sequence, settings.Get()), c.result) << c.name;
        // Only an accepted put moves the expected text. After the 254 characters are stored, the
        // refused 255 must still read back as the 254.
        if (c.result == S_OK) stored = c.settings;
        // Reads the one real report even when the put named -1 or 77, so a put that goes astray
        // onto it would show.
        EXPECT_EQ(Settings(sequence), stored) << c.name;
    }
}

TEST_F(ReportsTest, RecordsOutsideTheRulesAreNotStored)
{
    const std::int16_t sequence = Add({RPTGRP_STANDARD, "g", "Kept", ""});
    const struct {
        const char* name;
        Report report;
        // Names the field of the validation result in which the case's single mistake has to
        // appear.
        _E_VALIDATION _S_REPORT_INFO_VALIDATION::*field;
        _E_VALIDATION expected;
    } cases[] = {
        {"group 0", {RPTGRP_UNKNOWN}, &_S_REPORT_INFO_VALIDATION::eGroup, DATA_BELOW_LIMIT},
        {"empty name", {RPTGRP_CUSTOM, "g", ""}, &_S_REPORT_INFO_VALIDATION::pszName, DATA_REQUIRED_DATA_MISSING},
        {"no class identifier",
         {RPTGRP_CUSTOM, ""},
         &_S_REPORT_INFO_VALIDATION::pszRptGUID,
         DATA_REQUIRED_DATA_MISSING},
        {"45-character class identifier",
         {RPTGRP_CUSTOM, std::string(45, 'g')},
         &_S_REPORT_INFO_VALIDATION::pszRptGUID,
         DATA_TEXT_EXCEEDS_MAX_LEN},
        {"41-character name",
         {RPTGRP_CUSTOM, "g", std::string(41, 'n')},
         &_S_REPORT_INFO_VALIDATION::pszName,
         DATA_TEXT_EXCEEDS_MAX_LEN},
        {"255-character settings",
         {RPTGRP_CUSTOM, "g", "n", std::string(255, 's')},
         &_S_REPORT_INFO_VALIDATION::pszSettings,
         DATA_TEXT_EXCEEDS_MAX_LEN},
    };
    for (const auto& c : cases) {
        // Carries the sequence of the stored report, so the update can only be refused for its
        // content and not for a missing record.
        ReportRecord record(c.report, sequence);
        _S_REPORT_INFO_VALIDATION valid{};
        EXPECT_EQ(reports->ValidateReportInfo(&record, &valid), E_ODT_VALIDATION_ERR) << c.name;
        EXPECT_EQ(valid.*c.field, c.expected) << c.name;
        EXPECT_EQ(reports->PutReportInfo(&record), E_ODT_VALIDATION_ERR) << c.name;
        ReportRecord added(c.report);
        EXPECT_EQ(reports->AddReport(&added), E_ODT_VALIDATION_ERR) << c.name;
        // A refused add hands out no sequence; the record keeps the 0 it came with.
        EXPECT_EQ(added.sequence(), 0) << c.name;
    }
    const auto rows = Rows("SELECT Sequence, Name FROM REPORT");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1].toText(), "Kept");

    _S_REPORT_INFO_CRITERIA criteria{};
    // The published limits match the cases above: a minimum group of 1 refuses group 0, and
    // maximum lengths of 44 and 254 refuse 45 and 255 characters. The sequence is not subject to
    // checking.
    ASSERT_EQ(reports->GetValidationCriteria(&criteria), S_OK);
    EXPECT_EQ(criteria.intGroup.bApplicable, 1);
    EXPECT_EQ(criteria.intGroup.dMinValue, 1);
    EXPECT_EQ(criteria.intGroup.dMaxValue, 9999);
    EXPECT_EQ(criteria.intSequence.bApplicable, 0);
    EXPECT_EQ(criteria.txtRptGUID.nMaxLen, 44);
    EXPECT_EQ(criteria.txtName.bRequired, 1);
    EXPECT_EQ(criteria.txtSettings.bRequired, 0);
    EXPECT_EQ(criteria.txtSettings.nMaxLen, 254);
}

TEST_F(ReportsTest, DatabaseFailuresAreLoggedAndReported)
{
    Execute("DROP TABLE REPORT");
    // The defaults pass validation, as the adds in the other tests show, so the failures below
    // come from the dropped table.
    ReportRecord record({});
    _S_REPORT_INFO read{};
    _S_REPORT_INFO_MINI* all = nullptr;
    std::int16_t count = 0;
    BSTR settings = nullptr;
    Bstr text("x");
    // The calls run in order while the list is being built, before the helper starts, and the log
    // is fetched through the lambda only afterwards. The failed add is logged under
    // GetNextSequence() because finding the next sequence is its first use of the table.
    OrviaData::testing::ExpectDatabaseFailures(
        {
            {"Error retrieving all records in CReports::GetNextSequence()", reports->AddReport(&record)},
            {"Error updating record in CReports::PutReportInfo()", reports->PutReportInfo(&record)},
            {"Error retrieving record in CReports::GetReportInfo()", reports->GetReportInfo(&read)},
            {"Error retrieving record in CReports::GetSettings()", reports->GetSettings(1, &settings)},
            {"Error updating record in CReports::PutSettings()", reports->PutSettings(1, text.Get())},
            {"Error retrieving records in CReports::GetAllReportsForGroup()",
             reports->GetAllReportsForGroup(RPTGRP_CUSTOM, &all, &count)},
            {"Error deleting record in CReports::DeleteReport()", reports->DeleteReport(1)},
            {"Error deleting records in CReports::DeleteAllReportsForGroup()",
             reports->DeleteAllReportsForGroup(RPTGRP_CUSTOM)},
        },
        [this] { return ErrorLog(); });
    // Failed reads must leave the output pointers null, or a caller would free something it was
    // never given.
    EXPECT_EQ(settings, nullptr);
    EXPECT_EQ(all, nullptr);
}

TEST_F(ReportsTest, NullPointersAreRefused)
{
    // The other arguments are real objects and plain values, so each call has one null pointer to
    // refuse. The two outputs of the group read are tried separately.
    _S_REPORT_INFO record{};
    _S_REPORT_INFO_VALIDATION valid{};
    _S_REPORT_INFO_MINI* all = nullptr;
    std::int16_t count = 0;
    EXPECT_EQ(reports->AddReport(nullptr), E_POINTER);
    EXPECT_EQ(reports->GetReportInfo(nullptr), E_POINTER);
    EXPECT_EQ(reports->PutReportInfo(nullptr), E_POINTER);
    EXPECT_EQ(reports->GetSettings(1, nullptr), E_POINTER);
    EXPECT_EQ(reports->ValidateReportInfo(&record, nullptr), E_POINTER);
    EXPECT_EQ(reports->ValidateReportInfo(nullptr, &valid), E_POINTER);
    EXPECT_EQ(reports->GetAllReportsForGroup(RPTGRP_CUSTOM, nullptr, &count), E_POINTER);
    EXPECT_EQ(reports->GetAllReportsForGroup(RPTGRP_CUSTOM, &all, nullptr), E_POINTER);
    EXPECT_EQ(reports->GetValidationCriteria(nullptr), E_POINTER);
}

} // namespace

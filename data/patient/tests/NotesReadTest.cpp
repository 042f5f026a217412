// The read of the notes of imported data that the automatic import makes at
// a start: one read, its version and a batch of data at a time, each datum
// answered in order; a batch it cannot take and a read out of turn refused.
#include <string>
#include <vector>

#include "PatientServerFixture.h"

using namespace VELMETAPATIENTLib;
using platform::com::Bstr;
using platform::com::ComPtr;

namespace notes_read {

std::string Digest(char c) { return std::string(64, c); }

class NotesRead : public MetaPatient::testing::PatientServerFixture {
protected:
    void SetUp() override
    {
        PatientServerFixture::SetUp();
        if (HasFatalFailure()) return;
        notes = NewPatient<IImportTransaction>();
        ASSERT_TRUE(notes);
        database = platform::db::Connection::create();
        database->open(installation.DatabasePath());
        for (const char noted : {'a', 'c'})
            database->execute("INSERT INTO IMPORTED_DATA (DataDigest) VALUES (?)", {platform::db::Value(Digest(noted))});
        database->execute("UPDATE DATABASE_INFO SET ImportedDataVersion = '0123456789abcdef0123456789abcdef'");
    }
    // The answer to `digests`, or the code of the failure.
    std::string Ask(const std::string& digests, HRESULT& result)
    {
        Bstr answer;
        result = notes->AreDataImported(Bstr(digests).Get(), answer.GetAddress());
        return answer.ToUtf8();
    }

    ComPtr<IImportTransaction> notes;
    std::shared_ptr<platform::db::Connection> database;
};

TEST_F(NotesRead, TellsEachDatumInOrderUnderTheVersionItReads)
{
    Bstr version;
    ASSERT_EQ(notes->BeginNotesRead(version.GetAddress()), S_OK);
    EXPECT_EQ(version.ToUtf8(), "0123456789abcdef0123456789abcdef");
    HRESULT result = E_FAIL;
    EXPECT_EQ(Ask(Digest('a') + ' ' + Digest('b') + ' ' + Digest('c') + ' ', result), "101");
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(Ask("", result), "");
    EXPECT_EQ(result, S_OK);
    // As many as one batch takes, the same datum among them again and again.
    std::string batch;
    for (std::size_t i = 0; i < IImportTransaction::kNotesAskedAtOnce; ++i) batch += Digest(i % 2 ? 'a' : 'b') + ' ';
    std::string expected;
    for (std::size_t i = 0; i < IImportTransaction::kNotesAskedAtOnce; ++i) expected += i % 2 ? '1' : '0';
    EXPECT_EQ(Ask(batch, result), expected);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(notes->EndNotesRead(), S_OK);
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(NotesRead, RefusesWhatItCannotTakeAndReadsOutOfTurn)
{
    HRESULT result = S_OK;
    std::string tooMany;
    for (std::size_t i = 0; i <= IImportTransaction::kNotesAskedAtOnce; ++i) tooMany += Digest('a') + ' ';
    EXPECT_EQ(Ask(tooMany, result), "");
    EXPECT_EQ(result, E_INVALIDARG);
    EXPECT_EQ(Ask(Digest('a'), result), "") << "a datum not ended by a blank";
    EXPECT_EQ(result, E_INVALIDARG);
    EXPECT_EQ(notes->EndNotesRead(), E_UNEXPECTED);
    Bstr version;
    ASSERT_EQ(notes->BeginNotesRead(version.GetAddress()), S_OK);
    Bstr again;
    EXPECT_EQ(notes->BeginNotesRead(again.GetAddress()), E_UNEXPECTED);
    EXPECT_EQ(notes->BeginImport(), E_UNEXPECTED);
    EXPECT_EQ(notes->EndNotesRead(), S_OK);
    // Ended: an import's transaction begins and ends as ever.
    EXPECT_EQ(notes->BeginImport(), S_OK);
    EXPECT_EQ(notes->BeginNotesRead(again.GetAddress()), E_UNEXPECTED);
    EXPECT_EQ(notes->EndImport(Bstr("").Get(), 0), S_OK);
}

} // namespace notes_read

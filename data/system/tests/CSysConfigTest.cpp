// The configuration cache: defaults below the installation folder, puts that
// validate first and store the whole row, and the schema version text.
#include <gtest/gtest.h>

#include "config/CSysConfig.h"

using namespace OrviaData;
using namespace VELORVIADATALib;

namespace {

// A store in memory that holds at most one row; an empty optional stands for an empty table.
class MemorySysConfig : public CSysConfigStore {
public:
    std::optional<Settings> row;
    std::optional<double> version;
    // Stays in force for every later call, reads as well as writes, until a test sets it back.
    HRESULT failWith = S_OK;

    // Hands out the row even when it reports a failure, so the caller has to go by the result
    // code.
    HRESULT Read(std::optional<Settings>& out) override
    {
        out = row;
        return failWith;
    }
    HRESULT Write(const Settings& settings) override
    {
        // A failed write leaves the stored row as it was, which lets a test tell the store's state
        // from the cache's.
        if (FAILED(failWith)) return failWith;
        row = settings;
        return S_OK;
    }
    HRESULT ReadSchemaVersion(std::optional<double>& out) override
    {
        out = version;
        return failWith;
    }
};

using Folder = CSysConfig::Folder;

// The configuration is held in static state shared by the whole process. The tests that read it
// call Initialize first, so they do not depend on the order in which they run.
TEST(SysConfig, EmptyTableGivesDefaultsAndWritesNothing)
{
    MemorySysConfig store;
    ASSERT_EQ(CSysConfig::Initialize(store, "/opt/app"), S_OK);
    EXPECT_EQ(CSysConfig::GetFolder(Folder::Backup), "/opt/app/BACKUP");
    EXPECT_EQ(CSysConfig::GetFolder(Folder::Import), "/opt/app/IMEX");
    EXPECT_EQ(CSysConfig::GetFolder(Folder::Export), "/opt/app/IMEX");
    EXPECT_EQ(CSysConfig::GetMeterSerialPort(), 1);
    // The defaults live in the cache only; reading an empty table must not create a row.
    EXPECT_FALSE(store.row);
}

TEST(SysConfig, PutsValidateThenStoreTheWholeRow)
{
    MemorySysConfig store;
    ASSERT_EQ(CSysConfig::Initialize(store, "/opt/app"), S_OK);
    _E_VALIDATION valid = DATA_VALID;
    // A refused value gives E_FAIL, with the reason in valid. It reaches neither the store nor the
    // cache, so the port is still 1 afterwards.
    EXPECT_EQ(CSysConfig::PutMeterSerialPort(store, 5, valid), E_FAIL);
    EXPECT_EQ(valid, DATA_ABOVE_LIMIT);
    EXPECT_EQ(CSysConfig::PutMeterSerialPort(store, 0, valid), E_FAIL);
    EXPECT_EQ(valid, DATA_BELOW_LIMIT);
    EXPECT_FALSE(store.row);
    EXPECT_EQ(CSysConfig::GetMeterSerialPort(), 1);

    // The first accepted put writes the complete row: the folders stored with port 3 are the
    // defaults that Initialize placed in the cache.
    ASSERT_EQ(CSysConfig::PutMeterSerialPort(store, 3, valid), S_OK);
    ASSERT_TRUE(store.row);
    EXPECT_EQ(store.row->meterSerialPort, 3);
    EXPECT_EQ(store.row->backupDir, "/opt/app/BACKUP");
    EXPECT_EQ(store.row->importDir, "/opt/app/IMEX");

    // The limit counts characters, not bytes: 253 letters and one two-byte UTF-8 character make
    // 254 characters and are accepted, although they take 255 bytes. The valid folder comes last
    // because the check after the loop looks for it in the row.
    const struct {
        std::string folder;
        _E_VALIDATION valid;
    } folders[] = {{"", DATA_REQUIRED_DATA_MISSING},
                   {std::string(255, 'a'), DATA_TEXT_EXCEEDS_MAX_LEN},
                   {std::string(253, 'a') + "\xC3\xA9", DATA_VALID}}; // 254 characters, 255 bytes
    for (const auto& f : folders) {
        EXPECT_EQ(CSysConfig::PutFolder(store, Folder::Export, f.folder, valid), f.valid == DATA_VALID ? S_OK : E_FAIL);
        EXPECT_EQ(valid, f.valid) << f.folder.size();
    }
    EXPECT_EQ(store.row->exportDir, folders[2].folder);

    // A failed write keeps the new value in the cache.
    store.failWith = E_ODT_DATABASE_ERR;
    // The cache changes before the write, so after this error it holds a folder that the stored
    // row does not have.
    EXPECT_EQ(CSysConfig::PutFolder(store, Folder::Backup, "/media/backup", valid), E_ODT_DATABASE_ERR);
    EXPECT_EQ(CSysConfig::GetFolder(Folder::Backup), "/media/backup");
}

TEST(SysConfig, StoredRowFillsTheCache)
{
    MemorySysConfig store;
    // The values stand in the order port, export, import, backup. Three different folders make a
    // mix-up of the fields visible.
    store.row = CSysConfigStore::Settings{2, "/e", "/i", "/b"};
    ASSERT_EQ(CSysConfig::Initialize(store, "/ignored"), S_OK);
    EXPECT_EQ(CSysConfig::GetFolder(Folder::Export), "/e");
    EXPECT_EQ(CSysConfig::GetFolder(Folder::Import), "/i");
    EXPECT_EQ(CSysConfig::GetFolder(Folder::Backup), "/b");
    EXPECT_EQ(CSysConfig::GetMeterSerialPort(), 2);
}

// Needs no Initialize: the version is read from the store at each call, so a new value shows at
// once. The text has six decimals, and a missing version is an error rather than an empty text.
TEST(SysConfig, SchemaVersionText)
{
    MemorySysConfig store;
    std::string text;
    EXPECT_EQ(CSysConfig::GetSchemaVersion(store, text), E_ODT_RECORD_NOT_FOUND);
    store.version = 1.0;
    ASSERT_EQ(CSysConfig::GetSchemaVersion(store, text), S_OK);
    EXPECT_EQ(text, "1.000000");
    store.version = 2.25;
    ASSERT_EQ(CSysConfig::GetSchemaVersion(store, text), S_OK);
    EXPECT_EQ(text, "2.250000");
}

} // namespace

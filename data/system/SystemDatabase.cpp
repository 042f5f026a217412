#include "SystemDatabase.h"

#include "ComHelpers.h"

namespace OrviaData {

namespace {

// The broker's code for a connection that cannot be had.
constexpr HRESULT c_couldNotConnect = MakeHResult(0xCFEA0001u);

// Until the database layer is linked in, every table answers that there is
// no connection.
class CUnconnected final : public CCustomUnits, public CCustomTips, public CSysConfigStore, public CDisplayUnitStore {
public:
    HRESULT GetAll(std::vector<CCustomUnits::Unit>&) override { return c_couldNotConnect; }
    HRESULT Get(std::int32_t, CCustomUnits::Unit&) override { return c_couldNotConnect; }
    HRESULT Add(CCustomUnits::Unit&) override { return c_couldNotConnect; }
    HRESULT Update(const CCustomUnits::Unit&) override { return c_couldNotConnect; }
    HRESULT GetAll(std::vector<CCustomTips::Tip>&) override { return c_couldNotConnect; }
    HRESULT GetText(std::int32_t, std::optional<std::string>&) override { return c_couldNotConnect; }
    HRESULT Add(const std::string&, std::int32_t&) override { return c_couldNotConnect; }
    HRESULT Update(std::int32_t, const std::string&) override { return c_couldNotConnect; }
    HRESULT Delete(std::int32_t) override { return c_couldNotConnect; }
    HRESULT Read(std::optional<Settings>&) override { return c_couldNotConnect; }
    HRESULT Write(const Settings&) override { return c_couldNotConnect; }
    HRESULT ReadSchemaVersion(std::optional<double>&) override { return c_couldNotConnect; }
    HRESULT ReadAll(std::vector<Row>&) override { return c_couldNotConnect; }
    HRESULT Write(std::span<const Row>, std::size_t& written, const char*) override
    {
        written = 0;
        return c_couldNotConnect;
    }
};

CUnconnected& Unconnected()
{
    static CUnconnected store;
    return store;
}

} // namespace

HRESULT SystemDatabase::Connect(std::uint32_t) { return Connect(); }

HRESULT SystemDatabase::Connect()
{
    WriteLogLine("E_ADO_COULD_NOT_CONNECT", "Unable to connect to database.");
    return c_couldNotConnect;
}

CCustomUnits& SystemDatabase::CustomUnits() { return Unconnected(); }
CCustomTips& SystemDatabase::CustomTips() { return Unconnected(); }
CSysConfigStore& SystemDatabase::SysConfig() { return Unconnected(); }
CDisplayUnitStore& SystemDatabase::DisplayUnits() { return Unconnected(); }

} // namespace OrviaData

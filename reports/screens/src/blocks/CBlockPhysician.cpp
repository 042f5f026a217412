/*
 * Prints the name, address and contact lines of the assigned physician selected by index_. Lines
 * does all the data access: it gets the patient's physician ids, loads the chosen record from the
 * system data and turns it into texts. Draw prints these texts and Height counts the non-empty
 * ones, each calling Lines anew, so a line added there reaches both.
 */
#include "reports/screens/src/blocks/CBlockPhysician.h"

#include "platform/com/Bstr.h"

using namespace VELORVIADATALib;
using namespace VELMETAPATIENTLib;
namespace gdi = platform::gdi;
using platform::com::BstrToUtf8;

namespace {

// A physician record whose texts the system data allocated.
struct Physician : _S_PHYSICIAN_INFO {
    // Zeroing the record lets the destructor run after a failed read, since SysFreeString ignores
    // null.
    Physician() : _S_PHYSICIAN_INFO{} {}
    ~Physician()
    {
        for (BSTR text : {pszTitle, pszFirstName, pszLastName, pszAddrLine1, pszAddrLine2, pszCity, pszStateOrProv,
                          pszPostalCode, pszPhone, pszEmergPhone, pszFax, pszEmail})
            SysFreeString(text);
    }
};

} // namespace

std::vector<std::string> CBlockPhysician::Lines() const
{
    auto assigned = Patient<IPatientPhysicians>();
    auto physicians = SystemData<IPhysicians>();
    const int index = index_;
    const auto format = &CBlockProfile::Format;
    const auto cityLine = &CBlockProfile::FormatCityLine;
    std::uint32_t* rawIds = nullptr;
    std::int16_t count = 0;
    platform::com::CheckHr(assigned->GetAssignedPhysicians(&rawIds, &count));
    const TaskArray<std::uint32_t> ids(rawIds);
    // An index past the list gives no lines, so Draw prints at most the heading.
    if (count == 0 || index >= count) return {};
    Physician record;
    // The id is the only field filled in before the call, and it selects the physician to load.
    record.orvyPhysicianID = ids[index];
    platform::com::CheckHr(physicians->GetPhysicianInfo(&record));
    const std::string title = BstrToUtf8(record.pszTitle);
    // Returns an empty text for a missing value, so that a label never prints alone.
    const auto optional = [&](std::uint32_t id, BSTR text) {
        const std::string value = BstrToUtf8(text);
        return value.empty() ? std::string() : format(id, {value});
    };
    const std::string first = BstrToUtf8(record.pszFirstName), last = BstrToUtf8(record.pszLastName);
    // The space travels with the title, so a name without a title does not start with a gap. The
    // whole name line is dropped only when title, first and last name are all empty.
    return {title.empty() && first.empty() && last.empty()
                ? std::string()
                : format(128, {title.empty() ? std::string() : title + " ", first, last}),
            BstrToUtf8(record.pszAddrLine1),
            BstrToUtf8(record.pszAddrLine2),
            cityLine(BstrToUtf8(record.pszCity), BstrToUtf8(record.pszStateOrProv), BstrToUtf8(record.pszPostalCode)),
            optional(129, record.pszPhone),
            optional(130, record.pszEmergPhone),
            optional(131, record.pszFax),
            optional(132, record.pszEmail)};
}

int CBlockPhysician::Draw(gdi::CDC* dc, platform::print::CPrintInfo*, const gdi::CRect& rect)
{
    if (!m_pReport) return rect.top;
    Pen pen(dc, rect);
    if (index_ == 0) {
        pen.Use(Font::Heading);
        pen.Line(0, String(127));
    }
    pen.Use(Font::Text);
    for (const std::string& line : Lines())
        pen.Line(1, line);
    return pen.Y();
}

int CBlockPhysician::Height(gdi::CDC* dc)
{
    int lines = 0;
    for (const std::string& line : Lines())
        if (!line.empty()) ++lines;
    // At least one text line is reserved, even when no physician line prints; three non-empty
    // lines count as three.
    return std::max(lines, 1) * FontHeight(dc, Font::Text) + (index_ == 0 ? FontHeight(dc, Font::Heading) : 0);
}

/*
 * Refuses an exchange file that holds an element outside the format, before its entries are read.
 * CheckFileLayout lists the root, passes over the known root streams, turns the remaining names
 * into patient numbers and then opens each patient storage to list it in turn. Both levels go
 * through ElementsOf, which fails on a listing error or a doubled name, so the later checks can
 * look at one element at a time. The first violation leaves as a FormatError, and nothing is kept
 * between calls.
 */
#include "FileLayout.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "AccessDenied.h"
#include "VelKjfFile/FileErrors.h"
#include "VelKjfFormat/StreamNames.h"
#include "platform/storage/StorageErrors.h"
#include "platform/text/CaseFold.h"

namespace VelKjfFile {
namespace {

using namespace VelKjfFormat;
using platform::storage::ElementKind;
using platform::storage::ElementStat;
using platform::storage::StorageReader;

constexpr std::array kRootStreams{kStreamCoding, kStreamUnits};
constexpr std::array kPatientStreams{kStreamPatient,   kStreamLogbook,      kStreamMeasurement, kStreamTherapy,
                                     kStreamTherapyPlan, kStreamNote,        kStreamVisits,      kStreamBasalRate,
                                     kStreamEducation, kStreamMedication,   kStreamComplication, kStreamQualityOfLife};

[[noreturn]] void ThrowForeign(const std::string& where, const ElementStat& element)
{
    throw FormatError(E_IMX_FORMAT, "exchange file " + where + " holds the " +
                                        (element.kind == ElementKind::Storage ? "storage" : "stream") + " \"" +
                                        element.name + "\", which the format does not have");
}

// The comparison ignores case, so "LOGBOOK" passes as the logbook stream, in line with the folded
// names that ElementsOf uses to find doubles.
template <std::size_t N>
bool IsOneOf(const std::string& name, const std::array<const char*, N>& names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char* known) { return platform::text::EqualFolded(name, known); });
}

// The patient number a storage name stands for: decimal without leading
// zeros, from 1; 0 for any other name.
int PatientNumberOf(const std::string& name)
{
    // At most nine digits keep the value within 999999999, which fits a 32-bit int, so std::stoi
    // cannot throw. "12" gives 12, while "", "012" and "1a" give 0.
    if (name.empty() || name.size() > 9 || name.front() == '0' ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoi(name);
}

// The elements of `storage`; a name twice (in any case) is damage too, as
// only one of the two would be read.
std::vector<ElementStat> ElementsOf(const StorageReader& storage, const std::string& where)
{
    std::vector<ElementStat> elements;
    if (const HRESULT hr = storage.Enumerate(elements); FAILED(hr))
        throw FormatError(E_IMX_FORMAT,
                          "exchange file " + where + " could not be listed: " + platform::storage::StgErrorText(hr));
    std::set<std::string> seen;
    for (const ElementStat& element : elements) {
        // The folded name is the key, so "Note" and "NOTE" collide; the text shows the second
        // spelling as it is stored.
        if (!seen.insert(platform::text::FoldedText(element.name)).second)
            throw FormatError(E_IMX_FORMAT, "exchange file " + where + " holds \"" + element.name + "\" twice");
    }
    return elements;
}

void CheckPatientStorage(const StorageReader& root, const std::string& name)
{
    StorageReader storage;
    if (const HRESULT hr = root.OpenStorage(name, storage); FAILED(hr))
        throw FormatError(IsAccessDenied(hr) ? E_IMX_ACCESS_DENIED : E_IMX_FORMAT,
                          "patient storage \"" + name + "\" could not be opened: " +
                              platform::storage::StgErrorText(hr));
    const std::string where = "patient storage \"" + name + "\"";
    for (const ElementStat& element : ElementsOf(storage, where)) {
        // A storage in here is refused even when it bears the name of a patient stream, because a
        // patient storage has only one level.
        if (element.kind != ElementKind::Stream || !IsOneOf(element.name, kPatientStreams))
            ThrowForeign(where, element);
    }
}

} // namespace

int CheckFileLayout(const StorageReader& root)
{
    std::vector<std::pair<int, std::string>> patients;
    for (const ElementStat& element : ElementsOf(root, "root")) {
        // The kind counts as well as the name: a storage called "Coding" goes on to the number
        // test and fails there with 0.
        if (element.kind == ElementKind::Stream && IsOneOf(element.name, kRootStreams))
            continue;
        const int number = element.kind == ElementKind::Storage ? PatientNumberOf(element.name) : 0;
        if (number == 0)
            ThrowForeign("root", element);
        patients.emplace_back(number, element.name);
    }
    // Numbered from 1 without a gap: the n-th storage in order is "n".
    std::sort(patients.begin(), patients.end());
    // Storages "1", "2" and "4" sort to 1, 2, 4; at i = 2 the number 4 is not 3, so the text names
    // "4" as present and "3" as missing. Sorting by number rather than by name puts "10" after
    // "2".
    for (std::size_t i = 0; i < patients.size(); ++i) {
        if (patients[i].first != static_cast<int>(i) + 1)
            throw FormatError(E_IMX_FORMAT, "exchange file has the patient storage \"" + patients[i].second +
                                                "\" but no patient storage \"" + std::to_string(i + 1) + "\"");
    }
    for (const auto& [number, name] : patients)
        CheckPatientStorage(root, name);
    // Without gaps the count is also the highest patient number; it is 0 for a file without
    // patients.
    return static_cast<int>(patients.size());
}

} // namespace VelKjfFile

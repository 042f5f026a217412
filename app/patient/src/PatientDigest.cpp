#include "app/patient/PatientDigest.h"

#include "app/patient/FileDigest.h"
#include "platform/storage/CompoundFileReader.h"

#include <algorithm>
#include <cstdint>

namespace patient_digest {
namespace {

using platform::storage::ElementKind;
using platform::storage::ElementStat;
using platform::storage::StorageReader;
using platform::storage::StreamReader;

void AddNumber(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i) out += static_cast<char>(value >> (8 * i));
}

// Every element of `storage` in the order of their names, each as its kind,
// name and content: a stream's bytes led by their number, a storage's own
// elements closed by a mark, so that no two contents read alike.
bool AddStorage(const StorageReader& storage, std::string& out)
{
    std::vector<ElementStat> elements;
    if (FAILED(storage.Enumerate(elements))) return false;
    std::sort(elements.begin(), elements.end(), [](const ElementStat& a, const ElementStat& b) { return a.name < b.name; });
    for (const ElementStat& element : elements) {
        out += element.kind == ElementKind::Storage ? 'S' : 'B';
        AddNumber(out, element.name.size());
        out += element.name;
        if (element.kind == ElementKind::Storage) {
            StorageReader child;
            if (FAILED(storage.OpenStorage(element.name, child))) return false;
            if (!AddStorage(child, out)) return false;
            out += 'E';
            continue;
        }
        StreamReader stream;
        if (FAILED(storage.OpenStream(element.name, stream))) return false;
        AddNumber(out, element.sizeBytes);
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(element.sizeBytes));
        std::size_t got = 0;
        if (FAILED(stream.Read(out.data() + at, static_cast<std::size_t>(element.sizeBytes), got)) ||
            got != element.sizeBytes)
            return false;
    }
    return true;
}

} // namespace

std::vector<std::string> OfFile(const std::string& path)
{
    std::vector<std::string> digests;
    platform::storage::CompoundFileReader file;
    if (FAILED(file.Open(path, platform::storage::Sharing::DenyWrite))) return digests;
    try {
        // The file's patient numbers are 16 bits.
        for (int number = 1; number <= INT16_MAX; ++number) {
            StorageReader patient;
            if (FAILED(file.Root().OpenStorage(std::to_string(number), patient))) break;
            std::string content;
            if (!AddStorage(patient, content)) break;
            digests.push_back(file_digest::OfBytes(content));
        }
    } catch (const std::bad_alloc&) {
        // What is known so far stands; the others are not known by their bytes.
    }
    return digests;
}

} // namespace patient_digest

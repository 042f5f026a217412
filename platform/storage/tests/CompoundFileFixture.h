#pragma once
// Building compound files for tests from a list of elements, and reading
// them back into the same list.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/storage/CompoundFileReader.h"
#include "platform/storage/CompoundFileWriter.h"

namespace platform::storage::testing {

// One element by its path from the root ("1/Logbook"); storages have no size.
struct Element {
    std::string path;
    ElementKind kind;
    std::uint64_t sizeBytes = 0;
};

// Bytes that differ from stream to stream and from offset to offset, so a
// block read from the wrong place shows.
inline std::vector<std::uint8_t> PatternBytes(const std::string& seed, std::uint64_t sizeBytes)
{
    std::vector<std::uint8_t> bytes(sizeBytes);
    std::uint32_t state = 2166136261u;
    for (char c : seed) state = (state ^ static_cast<std::uint8_t>(c)) * 16777619u;
    for (auto& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(state >> 16);
    }
    return bytes;
}

// Writes the elements in order (a storage before what it holds) into a
// new file at `path`, each stream filled with PatternBytes(its path).
inline HRESULT WriteElements(const std::string& path, const std::vector<Element>& elements)
{
    CompoundFileWriter writer;
    if (HRESULT hr = writer.Create(path); FAILED(hr)) return hr;
    std::vector<std::pair<std::string, StorageWriter>> storages{{"", writer.Root()}};
    for (const Element& e : elements) {
        const auto slash = e.path.rfind('/');
        const std::string parentPath = slash == std::string::npos ? "" : e.path.substr(0, slash);
        const std::string name = slash == std::string::npos ? e.path : e.path.substr(slash + 1);
        StorageWriter* parent = nullptr;
        for (auto& [p, s] : storages) {
            if (p == parentPath) parent = &s;
        }
        if (!parent) return E_INVALIDARG;
        if (e.kind == ElementKind::Storage) {
            StorageWriter child;
            if (HRESULT hr = parent->CreateStorage(name, child); FAILED(hr)) return hr;
            storages.emplace_back(e.path, child);
        } else {
            StreamWriter stream;
            if (HRESULT hr = parent->CreateStream(name, stream); FAILED(hr)) return hr;
            const auto bytes = PatternBytes(e.path, e.sizeBytes);
            if (HRESULT hr = stream.Write(bytes.data(), bytes.size()); FAILED(hr)) return hr;
            if (HRESULT hr = stream.Close(); FAILED(hr)) return hr;
        }
    }
    return writer.Close();
}

// Every element below `storage`, depth first in the file's order.
inline void ListElements(const StorageReader& storage, const std::string& prefix, std::vector<Element>& out)
{
    std::vector<ElementStat> children;
    ASSERT_EQ(storage.Enumerate(children), S_OK);
    for (const ElementStat& child : children) {
        out.push_back({prefix + child.name, child.kind, child.sizeBytes});
        if (child.kind == ElementKind::Storage) {
            StorageReader sub;
            ASSERT_EQ(storage.OpenStorage(child.name, sub), S_OK) << child.name;
            ListElements(sub, prefix + child.name + "/", out);
        }
    }
}

inline bool operator==(const Element& a, const Element& b)
{
    return a.path == b.path && a.kind == b.kind && a.sizeBytes == b.sizeBytes;
}

inline std::ostream& operator<<(std::ostream& os, const Element& e)
{
    return os << e.path << (e.kind == ElementKind::Storage ? " (storage)" : " (stream ") << e.sizeBytes << ")";
}

} // namespace platform::storage::testing

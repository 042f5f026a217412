#pragma once
// A compound file read whole by libgsf, as an independent reader, and by
// this layer, in one form, so the two readings can be compared: every element's
// path with its kind and size, and every stream's bytes.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CompoundFileFixture.h"
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

namespace platform::storage::testing {

struct Reading {
    std::map<std::string, std::string> listed; // path -> "d 0" or "f <size>"
    std::map<std::string, std::string> bytes;  // stream path -> its bytes
};

inline bool operator==(const Reading& a, const Reading& b) { return a.listed == b.listed && a.bytes == b.bytes; }

inline std::ostream& operator<<(std::ostream& os, const Reading& r)
{
    for (const auto& [path, kind] : r.listed) {
        os << "\n  " << path << ": " << kind;
        if (const auto it = r.bytes.find(path); it != r.bytes.end()) os << " (" << it->second.size() << " bytes read)";
    }
    return os;
}

inline void GsfReadBelow(GsfInfile* storage, const std::string& prefix, Reading& reading)
{
    const int count = gsf_infile_num_children(storage);
    for (int i = 0; i < count; ++i) {
        const std::string path = prefix + gsf_infile_name_by_index(storage, i);
        GsfInput* child = gsf_infile_child_by_index(storage, i);
        if (!child) {
            reading.listed[path] = "unreadable";
            continue;
        }
        if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
            reading.listed[path] = "d 0";
            GsfReadBelow(GSF_INFILE(child), path + "/", reading);
        } else {
            const auto size = static_cast<std::size_t>(gsf_input_size(child));
            reading.listed[path] = "f " + std::to_string(size);
            std::string& bytes = reading.bytes[path];
            bytes.resize(size);
            if (size > 0 && !gsf_input_read(child, size, reinterpret_cast<guint8*>(bytes.data()))) bytes = "unreadable";
        }
        g_object_unref(child);
    }
}

// libgsf's own reading, in this process; empty when it refuses the file.
inline Reading GsfReading(const std::string& path)
{
    gsf_init();
    Reading reading;
    GsfInput* input = gsf_input_stdio_new(path.c_str(), nullptr);
    if (!input) return reading;
    if (GsfInfile* root = gsf_infile_msole_new(input, nullptr)) {
        GsfReadBelow(root, "", reading);
        g_object_unref(root);
    }
    g_object_unref(input);
    return reading;
}

inline void ReadBelow(const StorageReader& storage, const std::string& prefix, Reading& reading)
{
    std::vector<ElementStat> children;
    ASSERT_EQ(storage.Enumerate(children), S_OK);
    for (const ElementStat& child : children) {
        const std::string path = prefix + child.name;
        if (child.kind == ElementKind::Storage) {
            StorageReader sub;
            ASSERT_EQ(storage.OpenStorage(child.name, sub), S_OK) << path;
            reading.listed[path] = "d 0";
            ReadBelow(sub, path + "/", reading);
            continue;
        }
        StreamReader stream;
        ASSERT_EQ(storage.OpenStream(child.name, stream), S_OK) << path;
        ASSERT_EQ(stream.SizeBytes(), child.sizeBytes) << path << ": the listing and the stream tell one size";
        reading.listed[path] = "f " + std::to_string(child.sizeBytes);
        std::string& bytes = reading.bytes[path];
        char buffer[1000]; // not a multiple of any sector
        std::size_t got = 0;
        do {
            ASSERT_EQ(stream.Read(buffer, sizeof buffer, got), S_OK) << path;
            bytes.append(buffer, got);
        } while (got == sizeof buffer);
    }
}

// This layer's reading of an open file.
inline Reading OurReading(CompoundFileReader& reader)
{
    Reading reading;
    ReadBelow(reader.Root(), "", reading);
    return reading;
}

// Opens `path` with this layer: true when it opens and reads exactly as
// libgsf reads it, false when it is refused as damaged; anything else fails
// the test.
inline bool ReadAsLibgsfUnlessRefused(const std::string& path)
{
    CompoundFileReader reader;
    const HRESULT hr = reader.Open(path, Sharing::Exclusive);
    if (hr != S_OK) {
        EXPECT_EQ(hr, STG_E_DOCFILECORRUPT);
        return false;
    }
    EXPECT_EQ(OurReading(reader), GsfReading(path));
    return true;
}

} // namespace platform::storage::testing

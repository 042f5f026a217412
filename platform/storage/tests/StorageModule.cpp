// A module of its own that carries the compound-file layer, standing for a
// filter library loaded into a program that writes such files too.
#include <string>

#include "platform/storage/CompoundFileWriter.h"

// Writes a compound file at `path` holding the stream "Data" with `text`.
extern "C" __attribute__((visibility("default"))) HRESULT StorageModuleWrites(const char* path, const char* text)
{
    platform::storage::CompoundFileWriter writer;
    HRESULT hr = writer.Create(path);
    platform::storage::StreamWriter stream;
    if (SUCCEEDED(hr)) hr = writer.Root().CreateStream("Data", stream);
    if (SUCCEEDED(hr)) hr = stream.Write(text, std::string(text).size());
    const HRESULT closed = writer.Close();
    return FAILED(hr) ? hr : closed;
}

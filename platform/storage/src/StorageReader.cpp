#include "platform/storage/StorageReader.h"

#include <string>

#include "ElementNames.h"
#include "platform/storage/ReadFaults.h"
#include "ReaderFile.h"

namespace platform::storage {

namespace {

std::vector<std::string> ChildNames(GsfInfile* dir)
{
    std::vector<std::string> names;
    const int count = gsf_infile_num_children(dir);
    for (int i = 0; i < count; ++i) {
        const char* name = gsf_infile_name_by_index(dir, i);
        names.emplace_back(name ? name : "");
    }
    return names;
}

ElementStat StatOf(const detail::ReaderNode& node)
{
    ElementStat stat;
    stat.name = node.name;
    stat.kind = node.kind;
    stat.sizeBytes = node.kind == ElementKind::Stream ? static_cast<std::uint64_t>(gsf_input_size(node.input.get())) : 0;
    return stat;
}

} // namespace

HRESULT StorageReader::OpenChild(std::string_view name, ElementKind kind, std::shared_ptr<detail::ReaderNode>& child) const
{
    if (!node_) return E_HANDLE;
    if (const HRESULT hr = detail::CheckElementName(name); FAILED(hr)) return hr;
    if (const HRESULT hr = InjectedOpenFault(kind, std::string(name)); FAILED(hr)) return hr;
    auto* dir = GSF_INFILE(node_->input.get());
    const std::vector<std::string> names = ChildNames(dir);
    const int index = detail::FindElementName(names, name);
    if (index < 0) return STG_E_FILENOTFOUND;
    detail::GsfRef<GsfInput> input(gsf_infile_child_by_index(dir, index));
    if (!input) return node_->file->ReadFailure();
    if (detail::KindOf(input.get()) != kind) return STG_E_FILENOTFOUND;
    child = std::make_shared<detail::ReaderNode>();
    child->file = node_->file;
    child->input = std::move(input);
    child->name = names[static_cast<std::size_t>(index)];
    child->kind = kind;
    return S_OK;
}

HRESULT StorageReader::OpenStorage(std::string_view name, StorageReader& storage) const
{
    std::shared_ptr<detail::ReaderNode> child;
    const HRESULT hr = OpenChild(name, ElementKind::Storage, child);
    if (SUCCEEDED(hr)) storage.node_ = std::move(child);
    return hr;
}

HRESULT StorageReader::OpenStream(std::string_view name, StreamReader& stream) const
{
    std::shared_ptr<detail::ReaderNode> child;
    const HRESULT hr = OpenChild(name, ElementKind::Stream, child);
    if (SUCCEEDED(hr)) stream.node_ = std::move(child);
    return hr;
}

HRESULT StorageReader::Enumerate(std::vector<ElementStat>& elements) const
{
    elements.clear();
    if (!node_) return E_HANDLE;
    auto* dir = GSF_INFILE(node_->input.get());
    const std::vector<std::string> names = ChildNames(dir);
    for (std::size_t i = 0; i < names.size(); ++i) {
        detail::ReaderNode child;
        child.input = detail::GsfRef<GsfInput>(gsf_infile_child_by_index(dir, static_cast<int>(i)));
        if (!child.input) {
            elements.clear();
            return node_->file->ReadFailure();
        }
        child.name = names[i];
        child.kind = detail::KindOf(child.input.get());
        elements.push_back(StatOf(child));
    }
    return S_OK;
}

HRESULT StorageReader::Stat(ElementStat& stat) const
{
    if (!node_) return E_HANDLE;
    stat = StatOf(*node_);
    return S_OK;
}

void StorageReader::Close()
{
    node_.reset();
}

} // namespace platform::storage

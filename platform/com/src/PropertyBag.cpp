/*
 * Keeps named values and nested bags and turns them into a byte stream and back. PropertyBag holds
 * the entries, BagWriter writes a header and then each bag recursively, and BagReader reads the
 * same layout with bounds checks. Numbers are little-endian, lengths come before their text, and a
 * nested bag takes the place of a value. Load fills a separate bag and moves it in only after the
 * whole stream was accepted, so a bad stream leaves the target unchanged.
 */
#include "platform/com/PropertyBag.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform::com {

namespace {

constexpr std::uint8_t kMagic[4] = {'B', 'P', 'B', 'G'};
constexpr std::uint16_t kFormat = 1;
// Stands where a VARTYPE would; FixedSize gives -1 for it, so no stored value can carry it.
constexpr std::uint16_t kNestedBag = 0xFFFF;
// Nested bags deeper than this are damage, not data.
constexpr int kMaxDepth = 16;

// Bytes a value of kind `vt` takes in the stream; 0 for none, -1 when the kind is not kept.
int FixedSize(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL: return 0;
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
    case VT_R4: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
    case VT_CY: return 8;
    // Also reached by VT_BSTR, which carries its own length and is handled separately by the
    // callers.
    default: return -1;
    }
}

// The bytes of a fixed-size value, in memory order of its union field
// (all fields start at the union's beginning); the stream is little-endian
// like the machines this runs on.
static_assert(std::endian::native == std::endian::little);
const void* FieldOf(const VARIANT& v) { return &v.llVal; }
void* FieldOf(VARIANT& v) { return &v.llVal; }

} // namespace

struct PropertyBag::Entry {
    std::string name;
    Variant value;
    std::unique_ptr<PropertyBag> object; // set for objects instead of a value
};

class BagWriter {
public:
    void Bytes(const void* data, size_t size)
    {
        auto* p = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), p, p + size);
    }
    void U8(std::uint8_t v) { out.push_back(v); }
    void U16(std::uint16_t v) { Number(v, 2); }
    void U32(std::uint32_t v) { Number(v, 4); }
    void Number(std::uint64_t v, int size)
    {
        for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Text(const std::string& text, bool wide)
    {
        // Names get a 16-bit length, which is why Write refuses longer ones; string values get 32
        // bits.
        wide ? U32(static_cast<std::uint32_t>(text.size())) : U16(static_cast<std::uint16_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    // A bag is laid out as version flag, major, minor, entry count, then per entry the name, a
    // kind and its payload. The version numbers are written even when the flag is 0, so this
    // header has a fixed 9 bytes.
    void Bag(const PropertyBag& bag)
    {
        U8(bag.hasVersion_ ? 1 : 0);
        U16(bag.version_.major);
        U16(bag.version_.minor);
        U32(static_cast<std::uint32_t>(bag.entries_.size()));
        for (const PropertyBag::Entry& e : bag.entries_) {
            Text(e.name, false);
            if (e.object) {
                U16(kNestedBag);
                Bag(*e.object);
                continue;
            }
            U16(e.value.vt);
            if (e.value.vt == VT_BSTR) {
                Text(BstrToUtf8(e.value.bstrVal), true);
            } else {
                const int size = std::max(FixedSize(e.value.vt), 0); // only kept kinds get here
                std::uint64_t bits = 0;
                // Only the `size` low bytes are filled and the rest stay 0, which relies on the
                // little-endian check above.
                std::memcpy(&bits, FieldOf(e.value), size);
                Number(bits, size);
            }
        }
    }
    std::vector<std::uint8_t> out;
};

class BagReader {
public:
    explicit BagReader(std::span<const std::uint8_t> in) : in_(in) {}

    HRESULT Stream(PropertyBag& bag)
    {
        // Compares as much of the magic as there is: a short stream with the right start counts as
        // truncated, one with wrong bytes as foreign. Input "BP" gives STG_E_READFAULT, "XY" gives
        // STG_E_INVALIDHEADER.
        const size_t have = std::min(in_.size(), sizeof kMagic);
        if (have > 0 && std::memcmp(in_.data(), kMagic, have) != 0) return STG_E_INVALIDHEADER;
        if (have < sizeof kMagic) return STG_E_READFAULT;
        pos_ = sizeof kMagic;
        std::uint64_t format = 0;
        if (!Number(format, 2)) return STG_E_READFAULT;
        if (format != kFormat) return STG_E_INVALIDHEADER;
        HRESULT hr = Bag(bag, 0);
        if (FAILED(hr)) return hr;
        return pos_ == in_.size() ? S_OK : STG_E_DOCFILECORRUPT;
    }

private:
    bool Number(std::uint64_t& v, size_t size)
    {
        // pos_ does not pass the end of the input, so this unsigned subtraction cannot wrap.
        if (in_.size() - pos_ < size) return false;
        v = 0;
        for (size_t i = 0; i < size; ++i) v |= static_cast<std::uint64_t>(in_[pos_ + i]) << (8 * i);
        pos_ += size;
        return true;
    }
    bool Text(std::string& text, size_t lengthSize)
    {
        std::uint64_t length = 0;
        if (!Number(length, lengthSize) || in_.size() - pos_ < length) return false;
        text.assign(reinterpret_cast<const char*>(in_.data() + pos_), length);
        pos_ += length;
        return true;
    }
    HRESULT Bag(PropertyBag& bag, int depth)
    {
        // Limits the recursion that the stream can demand; the outermost bag is depth 0.
        if (depth > kMaxDepth) return STG_E_DOCFILECORRUPT;
        std::uint64_t hasVersion = 0, major = 0, minor = 0, count = 0;
        if (!Number(hasVersion, 1) || !Number(major, 2) || !Number(minor, 2) || !Number(count, 4))
            return STG_E_READFAULT;
        if (hasVersion > 1) return STG_E_DOCFILECORRUPT;
        if (hasVersion) bag.SetVersion({static_cast<WORD>(major), static_cast<WORD>(minor)});
        // The count is not used to reserve memory; one that is too large runs into the end of the
        // stream and fails there.
        for (std::uint64_t i = 0; i < count; ++i) {
            std::string name;
            std::uint64_t kind = 0;
            if (!Text(name, 2) || !Number(kind, 2)) return STG_E_READFAULT;
            if (kind == kNestedBag) {
                HRESULT hr = Bag(bag.WriteObject(name), depth + 1);
                if (FAILED(hr)) return hr;
                continue;
            }
            Variant value;
            const VARTYPE vt = static_cast<VARTYPE>(kind);
            if (vt == VT_BSTR) {
                std::string text;
                if (!Text(text, 4)) return STG_E_READFAULT;
                value = Variant(text);
            } else {
                const int size = FixedSize(vt);
                if (size < 0) return STG_E_DOCFILECORRUPT;
                std::uint64_t bits = 0;
                if (!Number(bits, size)) return STG_E_READFAULT;
                value.vt = vt;
                std::memcpy(FieldOf(value), &bits, size);
            }
            // If a name occurs twice, the later entry replaces the earlier one.
            bag.Write(name, value);
        }
        return S_OK;
    }

    std::span<const std::uint8_t> in_;
    size_t pos_ = 0;
};

// These are defined where Entry is complete, because destroying or moving the entries needs its
// full type.
PropertyBag::PropertyBag() = default;
PropertyBag::PropertyBag(PropertyBag&&) noexcept = default;
PropertyBag::~PropertyBag() = default;

// Nested bags are owned by pointer, so copying clones them recursively instead of sharing them.
PropertyBag::PropertyBag(const PropertyBag& other) : hasVersion_(other.hasVersion_), version_(other.version_)
{
    for (const Entry& e : other.entries_)
        entries_.push_back({e.name, e.value, e.object ? std::make_unique<PropertyBag>(*e.object) : nullptr});
}

// The parameter is already a copy or was moved in, so swapping is enough and self-assignment needs
// no special case.
PropertyBag& PropertyBag::operator=(PropertyBag other) noexcept
{
    std::swap(hasVersion_, other.hasVersion_);
    std::swap(version_, other.version_);
    std::swap(entries_, other.entries_);
    return *this;
}

void PropertyBag::SetVersion(BagVersion version)
{
    hasVersion_ = true;
    version_ = version;
}

// Finds the entry or appends an empty one, so names stay unique and keep the order of first
// writing.
PropertyBag::Entry& PropertyBag::Slot(std::string_view name)
{
    for (Entry& e : entries_)
        if (e.name == name) return e;
    entries_.push_back({std::string(name), Variant(), nullptr});
    return entries_.back();
}

const PropertyBag::Entry* PropertyBag::Lookup(std::string_view name) const
{
    for (const Entry& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

HRESULT PropertyBag::Write(std::string_view name, const VARIANT& value)
{
    // By-reference values are resolved before the kind is checked, and both checks come before
    // Slot, so a refused write leaves the bag as it was.
    Variant copy;
    HRESULT hr = VariantCopyInd(&copy, &value);
    if (FAILED(hr)) return hr;
    if (copy.vt != VT_BSTR && FixedSize(copy.vt) < 0) return DISP_E_BADVARTYPE;
    if (name.size() > 0xFFFF) return E_INVALIDARG;
    Entry& e = Slot(name);
    e.object.reset();
    e.value = std::move(copy);
    return S_OK;
}

const Variant* PropertyBag::Find(std::string_view name) const
{
    const Entry* e = Lookup(name);
    return e && !e->object ? &e->value : nullptr;
}

// Starts with an empty bag even if the name held one before. The reference stays valid while other
// names are added, because the nested bag is on the heap, but not once this name is written again.
PropertyBag& PropertyBag::WriteObject(std::string_view name)
{
    Entry& e = Slot(name);
    e.value.Clear();
    e.object = std::make_unique<PropertyBag>();
    return *e.object;
}

const PropertyBag* PropertyBag::FindObject(std::string_view name) const
{
    const Entry* e = Lookup(name);
    return e ? e->object.get() : nullptr;
}

std::vector<std::uint8_t> PropertyBag::Save() const
{
    BagWriter w;
    w.Bytes(kMagic, sizeof kMagic);
    w.U16(kFormat);
    w.Bag(*this);
    return std::move(w.out);
}

HRESULT PropertyBag::Load(std::span<const std::uint8_t> stream)
{
    PropertyBag loaded;
    HRESULT hr = BagReader(stream).Stream(loaded);
    if (FAILED(hr)) return hr;
    *this = std::move(loaded);
    return S_OK;
}

} // namespace platform::com

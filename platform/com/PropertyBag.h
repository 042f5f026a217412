#pragma once
// What a control keeps between sessions: named values, named objects (a
// font, a picture) each with a bag of its own, and the format version of the
// control that wrote them. The stream form is this system's own:
//
//   "BPBG"  magic, then u16 format (1)
//   bag:    u8 has-version, u16 major, u16 minor, u32 entry count, entries
//   entry:  u16 name length, name (UTF-8), u16 kind, value
//   value:  VARTYPE kinds: the number little-endian in its own size (BOOL 2
//           bytes, R4 4, R8/DATE/CY 8), BSTR as u32 byte length + UTF-8,
//           EMPTY/NULL nothing; kind 0xFFFF: a nested bag
//
// Loading a stream that is not of this form fails with STG_E_INVALIDHEADER,
// one that ends early with STG_E_READFAULT, one with damaged entries with
// STG_E_DOCFILECORRUPT; a failed load leaves the bag as it was.
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

#include <compare>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::com {

// A control's persistence format: 1.10 is newer than 1.9.
struct BagVersion {
    WORD major = 0;
    WORD minor = 0;
    friend auto operator<=>(const BagVersion&, const BagVersion&) = default;
};

class PropertyBag {
public:
    PropertyBag();
    PropertyBag(const PropertyBag& other);
    PropertyBag(PropertyBag&&) noexcept;
    PropertyBag& operator=(PropertyBag other) noexcept;
    ~PropertyBag();

    bool HasVersion() const { return hasVersion_; }
    BagVersion Version() const { return version_; }
    void SetVersion(BagVersion version);
    bool Empty() const { return entries_.empty() && !hasVersion_; }

    // Names are matched exactly. A value replaces what the name held.
    // Interfaces and arrays cannot be kept as values (DISP_E_BADVARTYPE).
    HRESULT Write(std::string_view name, const VARIANT& value);
    // The value under `name`, or null.
    const Variant* Find(std::string_view name) const;
    // The bag of the object under `name` (made empty) / found, or null.
    PropertyBag& WriteObject(std::string_view name);
    const PropertyBag* FindObject(std::string_view name) const;

    std::vector<std::uint8_t> Save() const;
    HRESULT Load(std::span<const std::uint8_t> stream);

private:
    struct Entry;
    Entry& Slot(std::string_view name);
    const Entry* Lookup(std::string_view name) const;
    friend class BagReader;
    friend class BagWriter;

    bool hasVersion_ = false;
    BagVersion version_;
    std::vector<Entry> entries_;
};

// An object that keeps its state in a bag of its own inside its owner's bag.
struct IPersistBag : IUnknown {
    BEACON_INTERFACE_ID("{5E0A2B10-7A11-4B8E-9C41-0D1C2B3A4E50}")
    virtual HRESULT SaveToBag(PropertyBag& bag) = 0;
    // Missing values take their defaults.
    virtual HRESULT LoadFromBag(const PropertyBag& bag) = 0;

protected:
    ~IPersistBag() = default;
};

} // namespace platform::com

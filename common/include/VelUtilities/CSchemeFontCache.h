#pragma once
// The scheme's 16 font descriptions, each read once from a string source
// (the satellite's string table) and kept for the life of the cache.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CSchemeFontCache {
public:
    struct Entry {
        std::string face;
        std::uint8_t charSet = 0;
        double points = 0.0;
    };
    using StringSource = std::function<std::optional<std::string>(std::uint32_t id)>;

    explicit CSchemeFontCache(StringSource source);

    // The entry of `font` (0..15), loaded while its face is empty: a missing
    // or empty string leaves it empty so that the next call tries again.
    // An unknown font gives an empty entry.
    const Entry& Get(int font);

    // The satellite string id of each font's description.
    static std::uint32_t StringId(int font);
    // Parses "face<TAB>character set<TAB>points": at most 35 characters are
    // read; runs of TABs separate like one; missing fields stay 0 or empty.
    static Entry Parse(const std::string& description);

private:
    StringSource source_;
    Entry entries_[16];
};

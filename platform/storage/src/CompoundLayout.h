#pragma once
// The layout of the compound files this layer writes (version 3, sectors of
// 512 bytes, small sectors of 64 bytes) and the writing of what completes
// one: the mini stream, the directory, the mini allocation table, the
// allocation table with its list of sectors, and the header.
#include <cstdint>
#include <memory>
#include <vector>

#include "FdSink.h"
#include "WriterNode.h"

namespace platform::storage::detail {

inline constexpr std::uint64_t c_headerBytes = 512;
inline constexpr std::uint64_t c_sectorBytes = 512;
inline constexpr std::uint64_t c_miniSectorBytes = 64;
// Streams shorter than this lie in the mini stream.
inline constexpr std::uint64_t c_miniCutoff = 4096;
// The largest stream a version-3 file can hold: its size field has 32 bits.
inline constexpr std::uint64_t c_mostStreamBytes = 0xFFFFFFFF;
// The most sectors the big streams may fill, leaving the tables room below
// the numbers the format keeps for marks.
inline constexpr std::uint64_t c_mostDataSectors = 0x7FFFFFFF;

// Where sector `sector` starts in the file.
inline std::uint64_t SectorOffset(std::uint64_t sector) { return c_headerBytes + sector * c_sectorBytes; }

// The small streams, one after another in small sectors: the whole sectors
// of it lie among the big streams' sectors, the rest is held until the end.
struct MiniStream {
    std::vector<std::uint32_t> sectors;
    std::vector<std::uint8_t> tail; // fewer than c_sectorBytes
    std::uint64_t sizeBytes = 0;
};

// Writes everything after the `dataSectors` sectors the streams fill, then
// the header, through `sink`. The nodes are in entry order, the root first;
// each stream is closed with its place set. False when the medium failed.
bool WriteContainer(FdSink& sink, const std::vector<std::unique_ptr<WriterNode>>& nodes, std::uint32_t dataSectors,
                    const MiniStream& miniStream);

} // namespace platform::storage::detail

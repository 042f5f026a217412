#pragma once
// The record that names the workstation holding a database: a small text
// file beside the database's lock file ("<lock file>.holder"), one
// "key=value" line per field under a first line that names the form.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::db {

struct HolderRecord {
    std::string workstation;       // the holder's host name
    std::string machineId;         // its machine's identity
    std::string bootId;            // the boot the holder ran in
    int pid = 0;                   // its process
    std::uint64_t processStart = 0; // when that process started in that boot (clock ticks)
    std::int64_t sinceUtc = 0;     // when it took the database (seconds since 1970, UTC)
    std::string token;             // this hold's own mark, new at each claim
    std::string workstationMark;   // read from a name mark: its maker's workstationMarkOf (empty in one of an earlier form)

    static std::filesystem::path pathBeside(const std::filesystem::path& lockFile);

    std::string text() const;
    // The record `text` holds, or nothing and why (`fault`): a file that is
    // not a whole record is damaged, or still being written by its maker.
    static std::optional<HolderRecord> parse(std::string_view text, std::string& fault);

    // Who made a file beside the record, as a part of that file's name, for
    // a file whose content cannot tell it (cut while it was written, or made
    // on a full disk): the machine, the boot, the process, the token and the
    // workstation's mark (a copy of a system made from one image has the
    // machine's identity under a workstation name of its own); no time.
    // Only letters, digits, '-', '_', '%' and the '.' between fields. A mark
    // of the earlier form, without the workstation's, reads back too.
    std::string nameMark() const;
    static std::optional<HolderRecord> fromNameMark(std::string_view mark);
    // A workstation name as a short mark of fixed length that fits in a file name.
    static std::string workstationMarkOf(const std::string& workstation);
};

} // namespace platform::db

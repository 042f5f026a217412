#pragma once
// Where the text-file layout's files lie in an input folder. A folder copied
// from the older system keeps the case its copy gave it ("PATNAME.DAT",
// "DATA", "Smith"), so "patname.dat", "Data" and the patients' folders are
// found without regard to case: the entry of exactly that name when there is
// one, else the first in name order whose name folds to the same.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace VelKjfConv {

class TextFileFolders {
public:
    explicit TextFileFolders(const std::string& inputFolder);

    const std::filesystem::path& InputFolder() const { return input_.folder; }

    // The list of patients, a file; nullopt when the input folder has none.
    std::optional<std::filesystem::path> Patname();
    // The folder of the patient `name` (one path component, UTF-8) inside
    // the input folder's "Data"; nullopt when there is none.
    std::optional<std::filesystem::path> PatientFolder(const std::string& name);

private:
    // The entries of one folder by their folded names, listed once.
    struct Listing {
        std::filesystem::path folder;
        bool listed = false;
        std::vector<std::pair<std::string, std::filesystem::path>> byFolded; // sorted
    };
    enum class Kind { File, Folder };
    static std::optional<std::filesystem::path> Find(Listing& listing, const std::string& name, Kind kind);

    Listing input_;
    std::optional<Listing> data_;
};

} // namespace VelKjfConv

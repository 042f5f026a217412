// The module's face is its two entry points: nothing else of the code linked
// into it (the run, the codec, the platform layers, the C++ library's
// templates) is visible to the program that loads it, where it could take
// the place of that program's own functions of the same names.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace VelKjfConv {
namespace {

std::string ModulePath() {
    const char* bin = std::getenv("BEACON_BIN_DIR");
    return std::string(bin != nullptr ? bin : ".") + "/VelKjfConvEntry.so";
}

// The names the module's dynamic symbol table defines for others: global and
// weak symbols of default or protected visibility that are not undefined.
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(in)), {});
    std::set<std::string> names;
    Elf64_Ehdr header;
    if (image.size() < sizeof header) return names;
    std::memcpy(&header, image.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return names;
    auto section = [&](std::size_t index) {
        Elf64_Shdr s{};
        const std::size_t at = header.e_shoff + index * sizeof(Elf64_Shdr);
        if (index < header.e_shnum && at + sizeof s <= image.size()) std::memcpy(&s, image.data() + at, sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_offset + symbols.sh_size > image.size()) continue;
        const Elf64_Shdr strings = section(symbols.sh_link);
        if (strings.sh_offset + strings.sh_size > image.size()) continue;
        for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, image.data() + symbols.sh_offset + at, sizeof symbol);
            const unsigned bind = ELF64_ST_BIND(symbol.st_info);
            const unsigned visibility = ELF64_ST_VISIBILITY(symbol.st_other);
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_name >= strings.sh_size) continue;
            if (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE) continue;
            if (visibility != STV_DEFAULT && visibility != STV_PROTECTED) continue;
            const char* name = image.data() + strings.sh_offset + symbol.st_name;
            names.insert(std::string(name, strnlen(name, strings.sh_size - symbol.st_name)));
        }
    }
    return names;
}

TEST(ExportedSymbolsTest, TheModuleExportsOnlyItsTwoEntryPoints) {
    const std::set<std::string> exported = DefinedDynamicSymbols(ModulePath());
    EXPECT_EQ(exported, (std::set<std::string>{"LorantExport", "LorantImport"})) << ModulePath();

    // Loaded as the older program loads it, both are found by name.
    void* module = dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, "LorantExport"), nullptr);
    EXPECT_NE(dlsym(module, "LorantImport"), nullptr);
    dlclose(module);
}

} // namespace
} // namespace VelKjfConv

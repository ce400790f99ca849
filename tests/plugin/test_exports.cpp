// What the library shows the dynamic loader: the symbols it exports and the libraries it needs,
// read from its ELF file.

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "PluginSupport.h"

namespace {

struct DynamicTable {
  std::string error;
  std::vector<std::pair<std::string, int>> defined;  // name and symbol type of every defined symbol
  std::vector<std::string> needed;                   // DT_NEEDED
};

template <typename T>
bool At(const std::vector<char>& file, size_t offset, T* out) {
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(out, file.data() + offset, sizeof(T));
  return true;
}

std::string StringAt(const std::vector<char>& file, const Elf64_Shdr& strings, size_t index) {
  const size_t offset = strings.sh_offset + index;
  if (index >= strings.sh_size || offset >= file.size()) return {};
  return std::string(file.data() + offset, strnlen(file.data() + offset, file.size() - offset));
}

DynamicTable ReadDynamicTable(const char* path) {
  DynamicTable table;
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Elf64_Ehdr header;
  if (!At(file, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64) {
    table.error = "not a 64-bit ELF file";
    return table;
  }
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  for (size_t i = 0; i < sections.size(); ++i) {
    if (!At(file, header.e_shoff + i * sizeof(Elf64_Shdr), &sections[i])) {
      table.error = "truncated section headers";
      return table;
    }
  }
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strings = sections[section.sh_link];
    if (section.sh_type == SHT_DYNSYM) {
      for (size_t k = 1; k < section.sh_size / sizeof(Elf64_Sym); ++k) {
        Elf64_Sym symbol;
        if (!At(file, section.sh_offset + k * sizeof(Elf64_Sym), &symbol)) break;
        if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(symbol.st_info) == STT_SECTION) continue;
        table.defined.emplace_back(StringAt(file, strings, symbol.st_name), ELF64_ST_TYPE(symbol.st_info));
      }
    } else if (section.sh_type == SHT_DYNAMIC) {
      for (size_t k = 0; k < section.sh_size / sizeof(Elf64_Dyn); ++k) {
        Elf64_Dyn entry;
        if (!At(file, section.sh_offset + k * sizeof(Elf64_Dyn), &entry) || entry.d_tag == DT_NULL) break;
        if (entry.d_tag == DT_NEEDED) table.needed.push_back(StringAt(file, strings, entry.d_un.d_val));
      }
    }
  }
  return table;
}

// The entry is the one symbol a host can find: the library's own classes, and the Qt and C++
// runtime code compiled into it, stay inside it.
TEST(Exports, OnlyTheEntry) {
  const DynamicTable table = ReadDynamicTable(plugintest::LibraryPath());
  ASSERT_EQ(table.error, "");
  const std::vector<std::pair<std::string, int>> expected = {{"lorvish", STT_FUNC}};
  EXPECT_EQ(table.defined, expected);
}

// The library needs Qt Widgets and what Qt and C++ stand on: nothing of the program (its plots,
// files or numerics).
TEST(Exports, NeedsQtAndTheRuntimeOnly) {
  const DynamicTable table = ReadDynamicTable(plugintest::LibraryPath());
  ASSERT_EQ(table.error, "");
  const std::vector<std::string> allowed = {
      "libQt6Widgets.so", "libQt6Gui.so", "libQt6Core.so",
      "libGLX.so",        "libOpenGL.so", "libEGL.so",    "libGL.so",  // what Qt Gui draws with
      "libstdc++.so",     "libm.so",      "libgcc_s.so",  "libc.so",
      "libasan.so",       "libubsan.so"};
  bool widgets = false;
  for (const std::string& name : table.needed) {
    bool known = false;
    for (const std::string& prefix : allowed) known = known || name.rfind(prefix, 0) == 0;
    EXPECT_TRUE(known) << name;
    widgets = widgets || name.rfind("libQt6Widgets.so", 0) == 0;
  }
  EXPECT_TRUE(widgets);
}

}  // namespace

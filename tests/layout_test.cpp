// The folders of src/ include only the folders below them, so that core stands on nothing,
// images stays platform-neutral, and only main includes main.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace zonpel {
namespace {

// Each folder with the folders of zonpel that it may include besides itself.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"core", {}},
    {"images", {"core"}},
    {"disk", {"core"}},
    {"render", {"core"}},
    {"status", {"core"}},
    {"text", {"core"}},
    {"console", {"text", "core"}},
    {"archives", {"images", "text", "core"}},
    {"dump", {"disk", "render", "status", "core"}},
    {"volume", {"images", "text", "core"}},
    {"map", {"volume", "images", "text", "core"}},
    {"view", {"map", "volume", "console", "render", "text", "core"}},
    {"files", {"volume", "text", "core"}},
    {"container", {"images", "text", "core"}},
    {"drives", {"archives", "images", "text", "core"}},
    {"host_posix", {"console", "drives", "archives", "images", "text", "core"}},
    {"host_linux", {"host_posix", "console", "drives", "archives", "images", "text", "core"}},
    {"host_windows", {"console", "drives", "archives", "images", "text", "core"}},
    {"main", {"dump", "drives", "console", "map", "files", "container", "view", "volume", "text", "host_posix", "host_linux", "host_windows", "core"}},
};

TEST(Layout, FoldersIncludeOnlyTheFoldersBelowThem) {
  const std::filesystem::path src = std::filesystem::path(ZONPEL_SOURCE_DIR) / "src";
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    std::string folder = entry.path().parent_path().filename().string();
    auto rule = kMayInclude.find(folder);
    ASSERT_NE(rule, kMayInclude.end()) << "a folder with no rule: " << folder;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      // #include "folder/name.h": every include of zonpel's own names its folder.
      if (line.rfind("#include \"", 0) != 0) continue;
      size_t slash = line.find('/', 10);
      ASSERT_NE(slash, std::string::npos) << entry.path() << ": " << line;
      std::string target = line.substr(10, slash - 10);
      EXPECT_TRUE(target == folder || rule->second.count(target) == 1)
          << entry.path() << " includes " << target;
    }
  }
  EXPECT_GT(files, 20u);  // the tree was found
}

}  // namespace
}  // namespace zonpel

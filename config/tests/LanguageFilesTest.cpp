// Every text number the program's sources look up has a text in each
// language file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

const std::filesystem::path kRoot = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

std::set<int> NumbersInLanguageFile(const std::filesystem::path& path) {
  std::set<int> numbers;
  std::ifstream in(path);
  std::string line;
  const std::regex entry(R"(^(?:\xEF\xBB\xBF)?(\d+)=.*\S.*)");
  std::smatch match;
  while (std::getline(in, line)) {
    if (std::regex_search(line, match, entry)) numbers.insert(std::stoi(match[1]));
  }
  return numbers;
}

bool IsProgramSource(const std::filesystem::path& path) {
  const std::string text = path.generic_string();
  if (text.find("/tests/") != std::string::npos || text.find("/build") != std::string::npos) return false;
  const auto extension = path.extension();
  return extension == ".cpp" || extension == ".h";
}

// Text numbers looked up as GetText(text, N), GetFormat(text, N, ...) or
// marked LANG_ID(N).
std::set<int> NumbersUsedInSources() {
  const std::regex lookup(R"((?:GetText|GetFormat)\s*\([^,()]*,\s*(\d+)\s*[,)]|LANG_ID\((\d+)\))");
  std::set<int> numbers;
  for (const char* folder : {"foundation", "jobhive", "config", "model", "map", "zonvex", "client", "plugins"}) {
    if (!std::filesystem::exists(kRoot / folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kRoot / folder)) {
      if (!entry.is_regular_file() || !IsProgramSource(entry.path())) continue;
      std::ifstream in(entry.path());
      std::stringstream content;
      content << in.rdbuf();
      const std::string text = content.str();
      for (std::sregex_iterator it(text.begin(), text.end(), lookup), end; it != end; ++it) {
        numbers.insert(std::stoi((*it)[1].matched ? (*it)[1].str() : (*it)[2].str()));
      }
    }
  }
  return numbers;
}

TEST(LanguageFilesTest, EveryNumberUsedHasATextInEachLanguage) {
  const std::set<int> used = NumbersUsedInSources();
  ASSERT_FALSE(used.empty());
  for (const char* language : {"english", "chinese"}) {
    const std::set<int> present = NumbersInLanguageFile(kRoot / "assets/Language" / language);
    for (int number : used) EXPECT_TRUE(present.count(number) != 0) << language << " lacks " << number;
  }
}

}  // namespace

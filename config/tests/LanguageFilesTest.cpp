// Every text number the program's sources and resource script look up, and
// every number either language file gives, has a text in each language file.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kRoot = QORVI_SOURCE_ROOT;

const char* const kLanguages[] = {"english", "chinese"};

// Number and raw value of every entry with a text.
std::map<int, std::string> EntriesOfLanguageFile(const std::filesystem::path& path) {
  std::map<int, std::string> entries;
  std::ifstream in(path);
  std::string line;
  const std::regex entry(R"(^(?:\xEF\xBB\xBF)?(\d+)=(.*\S.*?)\r?$)");
  std::smatch match;
  while (std::getline(in, line)) {
    if (std::regex_search(line, match, entry)) entries[std::stoi(match[1])] = match[2];
  }
  return entries;
}

std::set<int> NumbersInLanguageFile(const std::filesystem::path& path) {
  std::set<int> numbers;
  for (const auto& [number, text] : EntriesOfLanguageFile(path)) numbers.insert(number);
  return numbers;
}

std::wstring TextAsRead(const char* language, int number) {
  const std::wstring path = (kRoot / "assets/Language" / language).wstring();
  wchar_t text[1024] = {};
  GetPrivateProfileStringW(L"STRING", std::to_wstring(number).c_str(), L"", text, 1023, path.c_str());
  return text;
}

bool IsProgramSource(const std::filesystem::path& path) {
  const std::string text = path.generic_string();
  if (text.find("/tests/") != std::string::npos || text.find("/build") != std::string::npos) return false;
  const auto extension = path.extension();
  return extension == ".cpp" || extension == ".h";
}

// Text numbers looked up as GetText(text, N), GetFormat(text, N, ...) or
// LangText(N), or marked LANG_ID(N), in the program's sources and its resource script.
std::set<int> NumbersUsedInSources() {
  const std::regex lookup(R"((?:GetText|GetFormat)\s*\([^,()]*,\s*(\d+)\s*[,)]|(?:LANG_ID|LangText)\((\d+)\))");
  std::set<int> numbers;
  for (const char* folder : {"foundation", "jobhive", "config", "model", "map", "zonvex", "client", "plugins", "resources"}) {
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
  for (const char* language : kLanguages) {
    const std::set<int> present = NumbersInLanguageFile(kRoot / "assets/Language" / language);
    for (int number : used) EXPECT_TRUE(present.count(number) != 0) << language << " lacks " << number;
  }
}

TEST(LanguageFilesTest, EachLanguageHoldsTheNumbersOfTheOthers) {
  std::set<int> given;
  for (const char* language : kLanguages) {
    const std::set<int> numbers = NumbersInLanguageFile(kRoot / "assets/Language" / language);
    given.insert(numbers.begin(), numbers.end());
  }
  for (const char* language : kLanguages) {
    const std::set<int> present = NumbersInLanguageFile(kRoot / "assets/Language" / language);
    for (int number : given) EXPECT_TRUE(present.count(number) != 0) << language << " lacks " << number;
  }
}

// A number that is not a text (a command, message or port) has no entry, and
// no entry holds a stand-in instead of a text. The reader trims blanks, so a
// text that begins or ends with one is quoted.
TEST(LanguageFilesTest, EntriesAreRealTexts) {
  const std::regex filler(R"(Text \d+)");
  for (const char* language : kLanguages) {
    for (const auto& [number, text] : EntriesOfLanguageFile(kRoot / "assets/Language" / language)) {
      EXPECT_FALSE(std::regex_match(text, filler)) << language << " " << number << "=" << text;
      EXPECT_FALSE(number >= 32768 && number < 33000) << language << " gives command id " << number;
      const bool edgeBlank = text.front() == ' ' || text.back() == ' ';
      EXPECT_FALSE(edgeBlank) << language << " " << number << " loses its blank when read";
    }
  }
}

// Texts that callers join with their own separators, read as the program reads them.
TEST(LanguageFilesTest, SeparatorsAreWhereTheCallersExpectThem) {
  EXPECT_EQ(TextAsRead("english", 10525), L"Request failed: ");
  for (const char* language : kLanguages) {
    for (int labelledByFormat : {10101, 10107}) {
      const std::wstring text = TextAsRead(language, labelledByFormat);
      ASSERT_FALSE(text.empty()) << language << " " << labelledByFormat;
      EXPECT_TRUE(text.back() != L':' && text.back() != L'\uFF1A') << language << " " << labelledByFormat;
    }
  }
}

// Texts shown side by side, where each must say what sets it apart: the
// capture menu's two items, and the ways a live stream ends.
TEST(LanguageFilesTest, TextsShownTogetherDiffer) {
  const std::vector<std::vector<int>> together = {{10016, 33031}, {16004, 16033, 16034, 16035, 16036, 16038}};
  for (const char* language : kLanguages) {
    for (const auto& numbers : together) {
      std::set<std::wstring> texts;
      for (int number : numbers) texts.insert(TextAsRead(language, number));
      EXPECT_EQ(texts.size(), numbers.size()) << language << " from " << numbers.front();
    }
  }
}

}  // namespace

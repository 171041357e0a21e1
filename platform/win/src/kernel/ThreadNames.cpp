#include "qw/ThreadNames.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <pthread.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qw {
namespace {

std::string Demangled(const std::string& symbol) {
  int status = 0;
  char* text = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
  if (status != 0 || text == nullptr) return symbol;
  std::string readable = text;
  std::free(text);
  return readable;
}

// Drops what is nested in brackets: parameter lists and template arguments.
std::string WithoutBrackets(const std::string& text) {
  std::string flat;
  int depth = 0;
  for (char c : text) {
    if (c == '(' || c == '<') ++depth;
    if (depth == 0) flat += c;
    if ((c == ')' || c == '>') && depth > 0) --depth;
  }
  return flat;
}

std::vector<std::string> ScopeParts(const std::string& qualified) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t sep = qualified.find("::"); sep != std::string::npos; sep = qualified.find("::", start)) {
    parts.push_back(qualified.substr(start, sep - start));
    start = sep + 2;
  }
  parts.push_back(qualified.substr(start));
  return parts;
}

bool IsAnonymous(const std::string& part) { return part.empty() || part.front() == '{'; }

// "CTreeItemPool" reads as "TreeItemPool": the class prefix tells nothing.
std::string WithoutClassPrefix(const std::string& name) {
  if (name.size() > 2 && name[0] == 'C' && std::isupper(static_cast<unsigned char>(name[1]))) return name.substr(1);
  return name;
}

std::string Cut(const std::string& name, size_t limit) { return name.size() > limit ? name.substr(0, limit) : name; }

// "libjobhive.so.1" gives "jobhive"; the program itself names nothing.
std::string ModuleName(const char* path) {
  std::string name = path ? path : "";
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t so = name.find(".so");
  if (so == std::string::npos) return "worker";
  name.erase(so);
  if (name.rfind("lib", 0) == 0) name.erase(0, 3);
  return name.empty() ? "worker" : name;
}

}  // namespace

std::string ThreadNameFromSymbol(const std::string& symbol) {
  // The parts up to the first anonymous one (a lambda's "{lambda()#1}"):
  // a function converted from a lambda is named after the function it is in.
  std::vector<std::string> parts;
  for (const std::string& part : ScopeParts(WithoutBrackets(Demangled(symbol)))) {
    if (part.front() == '{') break;
    parts.push_back(part);
  }
  while (!parts.empty() && IsAnonymous(parts.back())) parts.pop_back();
  if (parts.empty()) return "worker";
  // A member function: its class tells the work; a free function: its name.
  const bool member = parts.size() >= 2 && !IsAnonymous(parts[parts.size() - 2]) &&
                      std::isupper(static_cast<unsigned char>(parts[parts.size() - 2].front()));
  const std::string& name = member ? parts[parts.size() - 2] : parts.back();
  return Cut(WithoutClassPrefix(name), kThreadNameLimit);
}

std::string ThreadNameForRoutine(const void* routine) {
  Dl_info info{};
  if (routine == nullptr || ::dladdr(routine, &info) == 0) return "worker";
  if (info.dli_sname != nullptr && info.dli_saddr == routine) return ThreadNameFromSymbol(info.dli_sname);
  return Cut(ModuleName(info.dli_fname), kThreadNameLimit);
}

void NameCurrentThread(const std::string& name) {
  // Never destroyed: threads may still start while statics are torn down.
  static auto* lock = new std::mutex;
  static auto* started = new std::map<std::string, unsigned>;
  std::string given = Cut(name, kThreadNameLimit);
  {
    std::lock_guard<std::mutex> guard(*lock);
    const unsigned count = ++(*started)[given];
    if (count > 1) {
      const std::string number = "-" + std::to_string(count);
      given = Cut(given, kThreadNameLimit - number.size()) + number;
    }
  }
  ::pthread_setname_np(::pthread_self(), given.c_str());
}

}  // namespace qw

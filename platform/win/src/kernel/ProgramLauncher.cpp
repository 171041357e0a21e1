/*
 * Finds an executable for a program name and starts it, or passes the request to a hook.
 * ResolveProgram turns the name into a native path, and the caller puts that into the
 * LaunchRequest given to LaunchProgram. With a hook set, LaunchProgram spawns nothing and the
 * hook's answer decides the result. Otherwise Spawn starts the child, and ProcessObject::Watch
 * takes over the pid so that it gets reaped.
 */
#include "ProgramLauncher.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "profile/ProfileCache.h"
#include "qw/Paths.h"
#include "win/kernel.h"

extern char** environ;

namespace qw {
namespace {

std::mutex& HookMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const LaunchHook>& HookSlot() {
  static std::shared_ptr<const LaunchHook> hook;
  return hook;
}

std::shared_ptr<const LaunchHook> CurrentHook() {
  // The lock covers only the copy of the pointer. The hook then runs unlocked, so it may call
  // SetLaunchHook itself, and the copy keeps it alive if another thread replaces it meanwhile.
  std::lock_guard lock(HookMutex());
  return HookSlot();
}

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

// The pointers refer into `items`, which must stay alive and unchanged until the spawn is done.
// The const_cast only meets the signature of posix_spawn, which does not write to the strings.
std::vector<char*> NullTerminated(const std::vector<std::string>& items) {
  std::vector<char*> pointers;
  for (const auto& item : items) pointers.push_back(const_cast<char*>(item.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

int Spawn(const LaunchRequest& request, const std::vector<std::string>* environment, pid_t& pid) {
  // The new program may read the settings this one has just written.
  ProfileCache::FlushAll();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder change happens in the child, so this process keeps its own working directory.
  if (!request.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.directory.c_str());
  // Descriptors 0, 1 and 2 stay open, so the child shares this program's standard streams.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // no handle inheritance
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, mask;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, and so does a blocked one. Resetting SIGPIPE and
  // emptying the mask gives the child ordinary signal behaviour whatever the calling thread has
  // set.
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&mask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &mask);
  // Without these flags posix_spawn would disregard the signal sets stored above.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  auto argv = NullTerminated(request.argv);
  std::vector<char*> envp;
  if (environment) envp = NullTerminated(*environment);
  // posix_spawn returns the error number itself, so the result goes to ErrorFromErrno and errno is
  // not consulted.
  const int result = posix_spawn(&pid, request.program.c_str(), &actions, &attributes, argv.data(),
                                 environment ? envp.data() : environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // Folders often carry the execute bit too, so access alone would accept them.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The path itself, or the path without ".exe" when only that exists.
std::string ExecutableVariant(const std::string& path) {
  if (IsExecutableFile(path)) return path;
  // The length test leaves a bare ".exe" alone, as nothing would remain of it. The comparison
  // ignores case, so "Tool.EXE" is tried as "Tool".
  if (path.size() > 4 && ::strcasecmp(path.c_str() + path.size() - 4, ".exe") == 0) {
    const std::string stripped = ToNativePath(path.substr(0, path.size() - 4));
    if (IsExecutableFile(stripped)) return stripped;
  }
  return {};
}

std::string SearchPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // Each round moves start past the next colon. For "/a:/b" it goes 0, 3, 6, and 6 exceeds the
  // length 5, which ends the loop.
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    start = end + 1;
    // An empty PATH element, which a shell reads as the current folder, is passed over.
    if (folder.empty()) continue;
    if (auto found = ExecutableVariant(folder + "/" + name); !found.empty()) return found;
  }
  return {};
}

}  // namespace

void SetLaunchHook(LaunchHook hook) {
  auto next = hook ? std::make_shared<const LaunchHook>(std::move(hook)) : nullptr;
  std::lock_guard lock(HookMutex());
  HookSlot() = std::move(next);
}

std::shared_ptr<ProcessObject> LaunchProgram(const LaunchRequest& request,
                                             const std::vector<std::string>* environment, DWORD& error) {
  if (auto hook = CurrentHook()) {
    // A hook that accepts yields an object that has already ended with code 0; one that declines
    // makes the start fail as if the file were missing, with no fallback to a real spawn.
    if ((*hook)(request)) return ProcessObject::Recorded();
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  pid_t pid = 0;
  const int result = Spawn(request, environment, pid);
  if (result != 0) {
    error = ErrorFromErrno(result);
    return nullptr;
  }
  return ProcessObject::Watch(pid);
}

std::string ResolveProgram(const std::wstring& name, bool searchAllowed) {
  const std::string utf8 = WideToUtf8(name);
  if (utf8.empty()) return {};
  // A colon in second place marks a drive, so "C:tool" counts as a path even without a separator.
  const bool isPath = utf8.find_first_of("/\\") != std::string::npos || (utf8.size() >= 2 && utf8[1] == ':');
  // Without the search, a bare name is mapped like a path, so neither the program folder nor PATH
  // is tried. CreateProcessW asks for this when it is given an application name.
  if (isPath || !searchAllowed) return ExecutableVariant(ToNativePath(utf8));
  if (auto found = ExecutableVariant(ToNativePath(ProgramFolder() + "/" + utf8)); !found.empty()) return found;
  return SearchPath(utf8);
}

}  // namespace qw

/*
 * Loads a native library from a folder, binds its exports to function pointers and forwards fence
 * and area queries to them. Loading happens in the constructor of the single shared instance. Each
 * wrapper tests its pointer first, so with the library or an export absent the calls still return,
 * with a fixed default answer.
 */
#include "ZonvexLoader.h"

#include "LogWriter.h"

namespace {

// The library file, always taken from the given folder by its full path.
constexpr const wchar_t kLibraryFileName[] = L"libZonvex.so";
constexpr int kLogLevelEvent = 2;

CZonvexLoader* g_instance = nullptr;
std::wstring g_libraryFolder;

bool IsExistingFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// "message.(code)". The platform has no message table yet, so the message
// part stays empty and only the code is shown.
std::wstring SystemErrorText(DWORD code) { return L".(" + std::to_wstring(code) + L")"; }

template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

CZonvexLoader* CZonvexLoader::GetInstance() {
  // The folder counts only when the instance is created, so SetLibraryFolder has to come before
  // the first GetInstance or after DestroyInstance.
  if (!g_instance) g_instance = new CZonvexLoader(g_libraryFolder.empty() ? GetModuleFolder() : g_libraryFolder);
  return g_instance;
}

void CZonvexLoader::DestroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

void CZonvexLoader::SetLibraryFolder(const std::wstring& folder) { g_libraryFolder = folder; }

CZonvexLoader::CZonvexLoader(const std::wstring& folder) { Load(folder); }

CZonvexLoader::~CZonvexLoader() { Unload(); }

void CZonvexLoader::Load(const std::wstring& folder) {
  // The name is appended directly, so folder must end with a path separator.
  const std::wstring path = folder + kLibraryFileName;
  // Clearing first means that both early returns below leave null pointers, which the wrappers
  // check.
  ClearMembers();
  if (!IsExistingFile(path)) {
    CLogWriter::GetInstance()->Log(kLogLevelEvent, L"Failed to load %s. Error=File dose not exist.", path.c_str());
    return;
  }
  m_module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!m_module) {
    // The error code is read before logging, since later system calls may overwrite it.
    const std::wstring error = SystemErrorText(GetLastError());
    CLogWriter::GetInstance()->Log(kLogLevelEvent, L"Failed to load %s. Error=%s", path.c_str(), error.c_str());
    return;
  }
  CLogWriter::GetInstance()->Log(kLogLevelEvent, L"OK, %s loaded.", path.c_str());
  BindExports();
  Initialize();
}

void CZonvexLoader::BindExports() {
  // An export that is not found binds as null and disables only the wrappers that use it.
  m_initialize = Bind<PFN_Initialize>(m_module, "LIBVORNIK_Initialize");
  m_free = Bind<PFN_Free>(m_module, "LIBVORNIK_Free");
  m_isInUAE = Bind<PFN_IsInUAE>(m_module, "LIBVORNIK_IsInUAE");
  m_createFenceChecker = Bind<PFN_CreateFenceChecker>(m_module, "LIBVORNIK_CreateFenceChecker");
  m_freeFenceChecker = Bind<PFN_FreeFenceChecker>(m_module, "LIBVORNIK_FreeFenceChecker");
  m_resetFence = Bind<PFN_ResetFence>(m_module, "LIBVORNIK_ResetFence");
  m_addFencePoint = Bind<PFN_AddFencePoint>(m_module, "LIBVORNIK_AddFencePoint");
  m_isInFence = Bind<PFN_IsInFence>(m_module, "LIBVORNIK_IsInFence");
}

void CZonvexLoader::ClearMembers() {
  m_module = nullptr;
  m_initialize = nullptr;
  m_free = nullptr;
  m_isInUAE = nullptr;
  m_createFenceChecker = nullptr;
  m_freeFenceChecker = nullptr;
  m_resetFence = nullptr;
  m_addFencePoint = nullptr;
  m_isInFence = nullptr;
}

bool CZonvexLoader::Initialize() { return m_initialize && m_initialize() == 0; }

void CZonvexLoader::Free() {
  if (m_free) m_free();
}

CZonvexLoader::FenceHandle CZonvexLoader::CreateFenceChecker() {
  void* handle = nullptr;
  // A result of 0 from the library means success; the 0 returned here means that there is no
  // checker.
  if (!m_createFenceChecker || m_createFenceChecker(&handle) != 0) return 0;
  return reinterpret_cast<FenceHandle>(handle);
}

void CZonvexLoader::FreeFenceChecker(FenceHandle handle) {
  if (m_freeFenceChecker) m_freeFenceChecker(reinterpret_cast<void*>(handle));
}

void CZonvexLoader::ResetFence(FenceHandle handle) {
  if (m_resetFence) m_resetFence(reinterpret_cast<void*>(handle));
}

void CZonvexLoader::AddFencePoint(FenceHandle handle, double first, double second, int last) {
  if (m_addFencePoint) m_addFencePoint(reinterpret_cast<void*>(handle), first, second, last);
}

BYTE CZonvexLoader::IsInFence(FenceHandle handle, double first, double second) {
  // Stays 0 without the export, so the point counts as outside.
  unsigned char inside = 0;
  if (m_isInFence) m_isInFence(reinterpret_cast<void*>(handle), first, second, &inside);
  return inside;
}

BYTE CZonvexLoader::IsInUAE(int first, int second) {
  // Starts at 1, the opposite of IsInFence: without the export, points count as inside. The
  // integers are millionths, so 54370000 is passed as 54.37.
  unsigned char inside = 1;
  if (m_isInUAE) m_isInUAE(first / 1000000.0, second / 1000000.0, &inside);
  return inside;
}

void CZonvexLoader::Unload() {
  if (!m_module) return;
  // The library's own cleanup must run while its code is still mapped. ClearMembers then drops the
  // stale pointers and makes a second Unload return at once.
  Free();
  FreeLibrary(m_module);
  ClearMembers();
}

/*
 * Keeps user names and passwords by integer key, in memory and in one file. Load sets the file
 * path and fills the map; SetDevUser replaces one entry and has Save write the whole map;
 * GetDevUser answers from memory alone. Save turns the records into hexadecimal text and seals
 * that text through CConfigSelvoINI, and Load goes the same way back. Load has to run first, since
 * Save does nothing while the path is empty.
 */
#include "DevUserInfo.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ConfigSelvoINI.h"
#include "MgrConfig.h"

namespace {

constexpr wchar_t kDevUserFileName[] = L"DevUserInfo";
constexpr wchar_t kHexDigits[] = L"0123456789abcdef";

void WipeDevUserBytes(void* data, size_t size) { std::memset(data, 0, size); }

// The records travel sealed as hexadecimal text: the cipher seals text.
CString RecordsToHex(const std::string& bytes) {
  CString hex;
  // The unsigned type keeps the shift from spreading a sign bit: 0x4F gives 4 and f, 0xFF gives f
  // and f.
  for (unsigned char byte : bytes) {
    hex += kHexDigits[byte >> 4];
    hex += kHexDigits[byte & 0x0F];
  }
  return hex;
}

// Takes lower case only, the form RecordsToHex writes; an upper-case digit gives -1 like any other
// character.
int HexDigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

// Fails on an odd length or a foreign digit. In the second case bytes keeps what was decoded so
// far, so the result counts only on true. The pair 4 and f gives 4 * 16 + 15 = 79.
bool HexToRecords(const CString& hex, std::string& bytes) {
  if (hex.GetLength() % 2 != 0) return false;
  bytes.clear();
  for (int i = 0; i < hex.GetLength(); i += 2) {
    const int high = HexDigitValue(hex[i]);
    const int low = HexDigitValue(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

void StoreField(char (&field)[CDevUserInfo::kFieldBytes], const CString& text) {
  char ansi[64] = {};
  // One byte less than the buffer is offered, so ansi stays zero-terminated for strlen below.
  WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof(ansi) - 1, nullptr, nullptr);
  std::memset(field, 0, sizeof(field));
  std::memcpy(field, ansi, std::min<size_t>(std::strlen(ansi), CDevUserInfo::kStoredChars));
}

void ReadField(const char (&field)[CDevUserInfo::kFieldBytes], wchar_t* out) {
  char ansi[CDevUserInfo::kFieldBytes + 1] = {};
  std::memcpy(ansi, field, CDevUserInfo::kStoredChars);
  wchar_t wide[CDevUserInfo::kFieldBytes + 1] = {};
  MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, CDevUserInfo::kFieldBytes);
  // The caller's buffer needs room for kReadChars characters: wcsncpy pads short text with zeros
  // to that count and adds no terminator to text that fills it.
  wcsncpy(out, wide, CDevUserInfo::kReadChars);
}

}  // namespace

CDevUserInfo* CDevUserInfo::GetInstance() {
  static CDevUserInfo instance;
  return &instance;
}

CDevUserInfo::~CDevUserInfo() {
  for (auto& entry : m_mapUsers) WipeDevUserBytes(&entry.second, sizeof(entry.second));
}

bool CDevUserInfo::ReadFileBytes(CStringA& bytes) const {
  HANDLE file = CreateFileW(m_strFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.Append(buffer, read);
  CloseHandle(file);
  return true;
}

// Whole records only; the first record of a key wins.
void CDevUserInfo::ReadRecords(const char* data, size_t size) {
  for (size_t offset = 0; offset + sizeof(DevUserEntry) <= size; offset += sizeof(DevUserEntry)) {
    DevUserEntry entry;
    std::memcpy(&entry, data + offset, sizeof(entry));
    m_mapUsers.emplace(entry.nKey, entry);
    WipeDevUserBytes(&entry, sizeof(entry));
  }
}

// The file holds the records sealed; a file of plain records, as older
// clients wrote it, is read as it stands and sealed by the next save.
void CDevUserInfo::Load() {
  m_strFile = CMgrConfig::GetInstance()->GetDevUserInfoFolder() + kDevUserFileName;
  CStringA bytes;
  // Without a readable file the map stays as it is, and the path set above still lets Save create
  // one.
  if (!ReadFileBytes(bytes)) return;
  const CString text(bytes);
  if (!CConfigSelvoINI::IsSealedSecret(text)) {
    // The raw bytes are passed, not text, because widening could alter binary records.
    ReadRecords(bytes.GetString(), static_cast<size_t>(bytes.GetLength()));
    return;
  }
  CString hex;
  std::string records;
  if (CConfigSelvoINI::GetInstance()->OpenSecret(text, hex) && HexToRecords(hex, records)) {
    ReadRecords(records.data(), records.size());
  }
  WipeDevUserBytes(records.data(), records.size());
}

// Nothing is written when the records cannot be sealed: the passwords never
// land in the file in the clear.
void CDevUserInfo::Save() {
  if (m_strFile.IsEmpty()) return;
  std::string records;
  for (const auto& entry : m_mapUsers) {
    records.append(reinterpret_cast<const char*>(&entry.second), sizeof(DevUserEntry));
  }
  CString sealed;
  // Sealing comes before the file is opened, since CREATE_ALWAYS empties the old file at once.
  const bool ok = CConfigSelvoINI::GetInstance()->SealSecret(RecordsToHex(records), sealed);
  WipeDevUserBytes(records.data(), records.size());
  if (!ok) return;
  HANDLE file = CreateFileW(m_strFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const CStringA data(sealed);
  DWORD written = 0;
  WriteFile(file, data.GetString(), static_cast<DWORD>(data.GetLength()), &written, nullptr);
  CloseHandle(file);
}

void CDevUserInfo::SetDevUser(int key, const CString& user, const CString& password) {
  DevUserEntry entry = {};
  entry.nKey = key;
  StoreField(entry.szUser, user);
  StoreField(entry.szPassword, password);
  m_mapUsers[key] = entry;
  WipeDevUserBytes(&entry, sizeof(entry));
  Save();
}

// Returns 0 and leaves both buffers untouched for an unknown key.
int CDevUserInfo::GetDevUser(int key, wchar_t* user, wchar_t* password) const {
  const auto found = m_mapUsers.find(key);
  if (found == m_mapUsers.end()) return 0;
  ReadField(found->second.szUser, user);
  ReadField(found->second.szPassword, password);
  return 1;
}

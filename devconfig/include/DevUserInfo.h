// The device logins the operator let the client remember: per vehicle id a
// user name and a password for the terminal's SMS commands, kept in the
// "DevUserInfo" file of the user's folder.
#pragma once

#include <afx.h>

#include <cstdint>
#include <map>

#pragma pack(push, 1)
struct DevUserEntry {
  int32_t nKey;
  char szUser[8];
  char szPassword[8];
};
#pragma pack(pop)
static_assert(sizeof(DevUserEntry) == 20, "DevUserEntry is a 20-byte file record");

class CDevUserInfo {
 public:
  enum { kFieldBytes = 8, kStoredChars = 7, kReadChars = 6 };
  static CDevUserInfo* GetInstance();

  CDevUserInfo() = default;
  ~CDevUserInfo();
  CDevUserInfo(const CDevUserInfo&) = delete;
  CDevUserInfo& operator=(const CDevUserInfo&) = delete;

  // Reads the file of the logged-in user's DevUserInfo folder.
  void Load();
  void Save();
  void SetDevUser(int key, const CString& user, const CString& password);
  // Buffers of at least 7 wide characters; answers 0 and leaves them as they
  // are when nothing is stored for the key.
  int GetDevUser(int key, wchar_t* user, wchar_t* password) const;

  CString GetFilePath() const { return m_strFile; }
  size_t GetCount() const { return m_mapUsers.size(); }

 private:
  void ReadRecords(const char* data, size_t size);
  bool ReadFileBytes(CStringA& bytes) const;

  std::map<int32_t, DevUserEntry> m_mapUsers;
  CString m_strFile;
};

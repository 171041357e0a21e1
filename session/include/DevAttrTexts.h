// The device attributes' list set into the vehicles' texts. A long list is
// set on a thread of its own, so that the downloads behind it on the client
// library's thread (the alarm shields, the map tabs, the status) go on
// meanwhile; the loader waits for it before it reports its status loaded.
#pragma once

#include <windows.h>

#include <cstddef>
#include <mutex>
#include <string>

class CDevAttrTexts {
 public:
  // Lists this long are set on their own thread.
  static constexpr size_t kOwnThreadTextBytes = size_t{1} << 20;

  CDevAttrTexts() = default;
  ~CDevAttrTexts();
  CDevAttrTexts(const CDevAttrTexts&) = delete;
  CDevAttrTexts& operator=(const CDevAttrTexts&) = delete;

  // `text` is the download's reply; it need not outlive the call.
  void Apply(const char* text, size_t length);
  // Returns once every list applied so far is set.
  void Finish();

  // Sets the texts of the vehicles the list names, here.
  static void SetTexts(const char* text, size_t length);

 private:
  static DWORD WINAPI Run(LPVOID parameter);

  std::mutex m_Mutex;
  HANDLE m_hThread = nullptr;
  // Read by the thread until it ends.
  std::string m_Text;
};

// Plays a recording kept on this computer (a downloaded H.264 stream) in a
// video window: a reader thread cuts the file into pictures and hands them to
// the decoder library, 25 pictures a second, until the file ends or the
// playback is stopped.
#pragma once

#include <atlstr.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CLocalPlayback {
 public:
  CLocalPlayback() = default;
  ~CLocalPlayback();
  CLocalPlayback(const CLocalPlayback&) = delete;
  CLocalPlayback& operator=(const CLocalPlayback&) = delete;

  // Stops what plays and starts the file; false when it cannot be read.
  bool Start(const CString& path, HWND video);
  void Stop();
  // True until the whole file went to the decoder or the playback stopped.
  bool IsPlaying() const { return m_bPlaying.load(); }
  int GetPicturesFed() const { return m_nPicturesFed.load(); }
  const CString& GetPath() const { return m_strPath; }

 private:
  void Run();
  // False when the playback was stopped while it waited.
  bool Feed(const uint8_t* picture, int length, bool key);

  static constexpr int kPictureMs = 40;

  CString m_strPath;
  HANDLE m_hFile = INVALID_HANDLE_VALUE;
  int m_hDecoder = 0;
  std::thread m_Reader;
  std::mutex m_Lock;
  std::condition_variable m_Wake;
  bool m_bStop = false;
  std::atomic<bool> m_bPlaying{false};
  std::atomic<int> m_nPicturesFed{0};
};

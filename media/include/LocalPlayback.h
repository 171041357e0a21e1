// Plays a recording kept on this computer (a downloaded H.264 stream or a
// live recording in a container) in a video window: a reader thread first
// notes which of the file's pictures are key pictures, then reads the
// pictures and hands them to the decoder library, 25 pictures a second,
// until the file ends or the playback is stopped. It can pause and go on, and seek to the key picture at or before
// a moment.
#pragma once

#include <atlstr.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class CLocalPlayback {
 public:
  static constexpr int kPictureMs = 40;

  CLocalPlayback() = default;
  ~CLocalPlayback();
  CLocalPlayback(const CLocalPlayback&) = delete;
  CLocalPlayback& operator=(const CLocalPlayback&) = delete;

  // Stops what plays and starts the file; false when it cannot be read.
  bool Start(const CString& path, HWND video);
  void Stop();
  void Pause(bool pause);
  // Goes on from the last key picture at or before `ms`.
  void Seek(int ms);
  // True until the whole file went to the decoder or the playback stopped.
  bool IsPlaying() const { return m_bPlaying.load(); }
  bool IsPaused() const;
  int GetPicturesFed() const { return m_nPicturesFed.load(); }
  int GetPlayedMs() const { return m_nPicturesFed.load() * kPictureMs; }
  // 0 until the reader has gone through the file once.
  int GetLengthMs() const { return m_nPictures.load() * kPictureMs; }
  const CString& GetPath() const { return m_strPath; }

 private:
  class Demuxer;

  void Run();
  // Notes every key picture; false when stopped meanwhile.
  bool IndexFile(Demuxer& demuxer);
  // The key picture of a pending seek, from which feeding goes on; false
  // when none is pending.
  bool TakeSeek(int* keyPicture);
  bool IsStopped() const;
  // False when the playback was stopped while it waited.
  bool Feed(const uint8_t* picture, int length, bool key);

  CString m_strPath;
  HANDLE m_hFile = INVALID_HANDLE_VALUE;
  int m_hDecoder = 0;
  std::thread m_Reader;
  mutable std::mutex m_Lock;
  std::condition_variable m_Wake;
  bool m_bStop = false;
  bool m_bPaused = false;
  int m_nSeekMs = -1;
  std::vector<int> m_vecKeys;
  std::atomic<bool> m_bPlaying{false};
  std::atomic<int> m_nPicturesFed{0};
  std::atomic<int> m_nPictures{0};
};

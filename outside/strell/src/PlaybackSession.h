// One remote playback handle: plays a recording from the media server into
// a window through a framix player, passes the user's controls (pause,
// speed, key frames only or backwards, seek) to the server, asks the owner
// for the device's password when the server wants one, and downloads spans
// of recordings. The handle may play, stop and play again.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "CallbackSlot.h"
#include "FileDownload.h"
#include "FlowMeter.h"
#include "Jt1078Packet.h"
#include "MediaConnection.h"
#include "strell.h"

namespace strell {

struct PlayRequest {
  RecFileInfo file{};
  int channel = 0;
  int beginMs = 0;
  int endMs = 0;
  bool iframeOnly = false;
  HWND window = nullptr;
  int bufferBytes = 0;
};

class PlaybackSession : public std::enable_shared_from_this<PlaybackSession> {
 public:
  PlaybackSession();
  ~PlaybackSession();
  PlaybackSession(const PlaybackSession&) = delete;
  PlaybackSession& operator=(const PlaybackSession&) = delete;

  void SetMessageCallback(STRELL_PlayMsgCB callback, void* user) { message_.Set(callback, user); }
  void SetDataCallback(STRELL_PlayDataCB callback, void* user) { data_.Set(callback, user); }
  int StartPlay(const PlayRequest& request);
  void StopPlay();
  int StartDown(const RecFileInfo& file, int channel, int beginMs, int endMs, const std::string& localPath);
  void StopDown();

  bool Pause(bool on) { return Control("pause", "on", on ? 1 : 0, &paused_); }
  bool SetSpeed(int level);
  bool SetIFrameBack(int level);
  bool SetSlow(int ms) { return Control("slow", "ms", std::max(ms, 0), &slowMs_); }
  bool SetIFrameOnly(bool on) { return Control("iframe", "on", on ? 1 : 0, &iframeOnly_); }
  void SetPlayType(int type);
  void SetPlayParam1078(int mode, int speed);
  bool Seek(int ms);
  void SetPassword(const std::string& password);

  int PlayTimeMs() const { return playTimeMs_.load(); }
  long long PicturesShown();
  int DownTimeMs();
  int KBytePerSecond();
  int Capture(const char* bmpPath);
  int AdjustWindow();
  int SetSound(bool on);
  int SetVolume(int volume);

 private:
  struct Run;
  // The user's controls as a request line gives them to the server.
  struct Controls {
    int paused = 0, speed = 0, back = 0, iframeOnly = 0, slowMs = 0;
  };
  void Play(Run& run, PlayRequest request);
  Controls CurrentControls(const PlayRequest& request) const;  // under lock_
  void SendChangedControls(Run& run, const PlayRequest& request, const Controls& requested);
  // The answer's result; asks for the password as long as the server wants one.
  int OpenPlayback(Run& run, const PlayRequest& request, int* failure);
  bool AskPassword(Run& run, std::string* password);
  void Receive(Run& run);
  // Hands a frame on, after the extra information that goes with it.
  void HandOn(const mediawire::Frame& frame, Run& run, std::string& info);
  bool Control(const char* op, const char* name, int value, int* kept);
  bool SendControl(const std::string& line);
  void ApplyPlayParam1078();

  CallbackSlot<STRELL_PlayMsgCB> message_;
  CallbackSlot<STRELL_PlayDataCB> data_;
  std::mutex lock_;
  std::condition_variable answered_;
  std::unique_ptr<Run> run_;             // the playback, under lock_
  std::unique_ptr<FileDownload> down_;   // the span download, under lock_
  bool passwordGiven_ = false;           // under lock_
  int generation_ = 0;                   // counts the stops, under lock_
  std::string password_;                 // under lock_
  int paused_ = 0, speed_ = 0, back_ = 0, iframeOnly_ = 0, slowMs_ = 0;  // under lock_; sent with the next start
  int playType_ = 0, mode1078_ = 0, speed1078_ = 0;        // under lock_
  int Player();
  int player_ = 0;                       // the framix player, opened by the first start under lock_
  bool sound_ = false;                   // under lock_
  int volume_ = 100;                     // under lock_
  std::atomic<int> playTimeMs_{0};
};

}  // namespace strell

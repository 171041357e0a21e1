// CPVRealPlay: the live player of one preview cell, for the channel the user
// chose. It remembers its channel in the cell's last-channel file.
#pragma once

#include "PVPlay.h"

class CDevBase;

class CPVRealPlay : public CPVPlay {
 public:
  // Picture previews are opened with this tag.
  static constexpr int kPictureTag = 3;

  CPVRealPlay() = default;
  ~CPVRealPlay() override;

  void DoRealData(const char* frame, int length, int frameType, int param4, int param5) override;
  int StopPlay() override;
  void AddMenuItems(CMenu* menu, int* position) override;
  int GetChannel(int* devId, int* channel) override;
  int CaptureBMP(const wchar_t* path) override;
  int CaptureJPEG(const wchar_t* path);

  // mainStream 0 opens the sub stream. The playing flag.
  int PreviewVideo(int devId, int channel, int mainStream, int tag);
  void StopVideo();
  void LoadLastChannel();
  void SaveLastChannel();
  // The remembered channel becomes device 0, channel 0, sub stream.
  void ForgetChannel();

  int IsPlaying() const { return m_bPlaying; }
  DWORD GetOpenTick() const { return m_dwOpenTick; }
  void SetOpenTick(DWORD tick) { m_dwOpenTick = tick; }
  int GetOpenTag() const { return m_nOpenTag; }
  int GetLastCtrlCode() const { return m_nLastCtrlCode; }
  void SetLastCtrlCode(int code) { m_nLastCtrlCode = code; }
  const CString& GetLastChannelPath() const { return m_strLastPath; }

  // The 12-byte last-channel record.
  struct LastChannel {
    int32_t devId;
    int32_t channel;
    int32_t mainStream;
  };

 private:
  int StartRealView(int devId, int channel, int streamType);
  // False for cells of panes that do not keep a last channel.
  bool MakeLastChannelPath();

  int m_bPlaying = 0;
  CString m_strLastPath;
  DWORD m_dwOpenTick = 0;
  int m_nOpenTag = 0;
  int m_nLastCtrlCode = -1;
};

static_assert(sizeof(CPVRealPlay::LastChannel) == 12);

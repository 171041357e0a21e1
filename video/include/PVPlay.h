// CPVPlay: a player of a preview cell. It consumes a live stream, feeds the
// stream header and then the frames into a decoder that draws into the cell's
// video window, draws the state text and the selection over each picture, and
// turns the stream's messages into messages to the cell.
#pragma once

#include <afxwin.h>
#include <atlstr.h>

#include <atomic>

#include "AutoLock.h"
#include "PVDataProc.h"

class CPVFrameWnd;

class CPVPlay : public CPVDataProc {
 public:
  static constexpr int FRAME_TYPE_I = 0x63643000;
  static constexpr int FRAME_TYPE_P = 0x63643100;
  static constexpr int kSubStreamBuffer = 2 * 1024 * 1024;
  static constexpr int kMainStreamBuffer = 12 * 1024 * 1024;
  static constexpr COLORREF kStateTextColor = RGB(0, 255, 0);
  static constexpr COLORREF kSelectColor = RGB(255, 255, 0);
  static constexpr UINT kSoundOnCommand = 32819;
  static constexpr UINT kSoundOffCommand = 32870;

  CPVPlay() = default;
  ~CPVPlay() override;

  // Media library threads, with the receiver's list lock held.
  void DoRealMsg(int code) override;
  void DoRealData(const char* frame, int length, int frameType, int param4, int param5) override;

  virtual void OpenSound();
  virtual void CloseSound();
  virtual void SetVolume(int volume);
  virtual void SetStreamMode(int mode);
  virtual void SetDelayTime(int minMs, int maxMs);
  virtual void AdjustWndRect();
  virtual void FlashWnd();
  virtual void SetColorParams(int brightness, int contrast, int saturation, int hue, int reserved);
  virtual void GetColorParams(int* brightness, int* contrast, int* saturation, int* hue);
  virtual void ShowOSDText(int line, const char* text, int x, int y, int reserved, int colour);
  virtual int StopPlay() { return 1; }
  virtual void AddMenuItems(CMenu* menu, int* position);
  // Sound on or off, by the preview's sound flag and this player's.
  void AddSoundMenuItem(CMenu* menu, int* position);
  // 1 with the channel the player shows, else 0.
  virtual int GetChannel(int* devId, int* channel);
  // Decoder thread: the picture's size, and the window's client size when
  // the picture is drawn stretched into a window (0 without one).
  virtual void OnDisplay(HDC hdc, int width, int height, int windowWidth, int windowHeight);
  // 1 when the picture was written.
  virtual int CaptureBMP(const wchar_t* path);
  void ShowVehicleOSDAt(int devId, int x, int y, int colour);
  void ShowVehicleOSD(int devId);
  virtual void GetFlowRate(int* rate);

  void OpenPlayHandle(int streamType, int devId);
  void SetStateText(const CString& text);
  void StopRealView();
  void UpdateTitle(int devId, int channel, const wchar_t* prefix);

  // Selection dragged over the video window, in window client coordinates.
  void SetSelectRect(const RECT* selection, const RECT* window);
  void ClearSelectRect();
  void SetSelectFocusStyle(int focus);

  void SetCell(CPVFrameWnd* cell) { m_pCell = cell; }
  CPVFrameWnd* GetCell() const { return m_pCell; }
  int GetDevId() const { return m_nDevId; }
  int GetChannelNo() const { return m_nChannel; }
  int GetStreamType() const { return m_nStreamType; }
  int IsSoundOpen() const { return m_bSound.load(); }
  int IsDrawn() const { return m_bDrawn.load(); }
  int HasDecoder();
  CString GetStateText();
  // The selection in picture coordinates; false while none is shown.
  bool GetSelectRect(RECT* selection);

  static void DisplayCB(HDC hdc, int width, int height, int frameType, int timeStamp, int windowWidth,
                        int windowHeight, void* user);

 protected:
  // Under the decoder lock: the header once per opening, then the frame.
  void FeedDecoder(const char* frame, int length, int frameType, int param4, int param5, bool lenient);
  void CloseDecoder();
  // The stream was lost and the library connects again: the next stream
  // starts over with its header and a key frame, under a state text.
  void WaitForNextStream();
  void PostVideoState();
  void DrawSelection(HDC hdc, double scaleX, double scaleY);
  void DrawStateText(HDC hdc, int width, int height);

  CMutexLock m_decLock;
  int m_hDecoder = 0;
  std::atomic<int> m_bSound{0};
  std::atomic<int> m_bDrawn{0};
  std::atomic<int> m_bLost{0};
  CMutexLock m_drawLock;
  int m_nPicWidth = 0;
  int m_nPicHeight = 0;
  int m_bSelShown = 0;
  int m_nFocusStyle = 0;
  RECT m_rcSelect{};
  CMutexLock m_textLock;
  CString m_strState;
  int m_bWaitIFrame = 0;
  int m_nChannel = 0;
  int m_nDevId = 0;
  int m_nStreamType = 1;
  CPVFrameWnd* m_pCell = nullptr;
};

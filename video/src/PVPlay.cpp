/*
 * Runs one live video stream in a cell: frames passed to DoRealData go to a FRAMIX decoder, and
 * the decoder calls back for each picture so that a selection and a state text can be drawn over
 * it. OpenPlayHandle creates the decoder and has to come first, since frames are dropped without
 * one; StopRealView ends the stream and then closes the decoder. DoRealMsg turns connection events
 * into state text, stream resets and posts to the cell. The state is split over three locks:
 * m_decLock for the decoder handle and feeding, m_drawLock for picture size and selection,
 * m_textLock for the state text.
 */
#include "PVPlay.h"

#include <algorithm>

#include "ConfigSelvoINI.h"
#include "DlgPaneDev.h"
#include "TrakonDlg.h"
#include "MenuManager.h"
#include "LogWriter.h"
#include "PVDataRecv.h"
#include "PVFrameWnd.h"
#include "UnitText.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "UserPrivilegeManger.h"
#include "VideoDataRecv.h"
#include "Language.h"
#include "framix.h"
#include "strell.h"
#include "win/textextent.h"

namespace {

// The OSD lines of a vehicle: x 10, first line at y 40, 15 pixels apart.
constexpr int kOsdX = 10;
constexpr int kOsdTop = 40;
constexpr int kOsdStep = 15;
constexpr int kReconnectingText = 16037;

}  // namespace

CPVPlay::~CPVPlay() { CloseDecoder(); }

// May be called repeatedly: the handle is zeroed under the lock, so the destructor does nothing
// after a StopRealView that already closed it.
void CPVPlay::CloseDecoder() {
  CAutoLock guard(&m_decLock);
  if (m_hDecoder == 0) return;
  // The callback carries a raw pointer to this player, so it is detached before the handle is
  // closed.
  FRAMIX_SetDisplayCallBack(m_hDecoder, nullptr, nullptr);
  FRAMIX_ClosePlayHandle(m_hDecoder);
  m_hDecoder = 0;
}

// The answer is a snapshot, as the lock is released on return. Methods that use the handle test
// m_hDecoder again under m_decLock.
int CPVPlay::HasDecoder() {
  CAutoLock guard(&m_decLock);
  return m_hDecoder != 0;
}

// With a decoder already open this returns at once and keeps the old stream type, so a change of
// stream needs CloseDecoder first.
void CPVPlay::OpenPlayHandle(int streamType, int devId) {
  {
    CAutoLock guard(&m_decLock);
    if (m_hDecoder != 0) return;
    FRAMIX_OpenPlayHandle(STRELL_GetDecHandle(0), &m_hDecoder);
    FRAMIX_OpenStream(m_hDecoder, 0, 0, streamType == 1 ? kSubStreamBuffer : kMainStreamBuffer,
                      CConfigSelvoINI::GetInstance()->GetDDrawRGB16());
    FRAMIX_SetPlayWnd(m_hDecoder, m_pCell != nullptr ? m_pCell->GetVideoHwnd() : nullptr);
    FRAMIX_SetDisplayCallBack(m_hDecoder, this, &CPVPlay::DisplayCB);
    m_nStreamType = streamType;
    // A new decoder has no reference picture and no stream header yet. Both flags make FeedDecoder
    // supply the header and hold frames back until an I-frame comes.
    m_bWaitIFrame = 1;
    m_bHeaderFed = 0;
  }
  m_bLost = 0;
  // Runs outside the block, so m_decLock is not held during the configuration and vehicle lookups;
  // ShowOSDText takes it for each line.
  ShowVehicleOSD(devId);
}

void CPVPlay::DoRealData(const char* frame, int length, int frameType, int param4, int param5) {
  FeedDecoder(frame, length, frameType, param4, param5, false);
}

// Lenient: while waiting for an I-frame only P-frames are dropped (audio
// passes); strict: everything but an I-frame is dropped.
void CPVPlay::FeedDecoder(const char* frame, int length, int frameType, int param4, int param5, bool lenient) {
  CAutoLock guard(&m_decLock);
  if (m_hDecoder == 0) return;
  // The header is tried before the I-frame test, so even a frame that is dropped below can bring
  // it in. While WithHeader reports failure the flag stays 0 and the next frame tries again.
  if (m_bHeaderFed == 0 && m_pRecv != nullptr) {
    const int decoder = m_hDecoder;
    if (m_pRecv->WithHeader([decoder](const char* header, int headerLength) {
          FRAMIX_InputFrameData(decoder, header, headerLength, 1, 0, 0);
        })) {
      m_bHeaderFed = 1;
    }
  }
  if (m_bWaitIFrame) {
    if (frameType == FRAME_TYPE_I) {
      m_bWaitIFrame = 0;
    } else if (!lenient || frameType == FRAME_TYPE_P) {
      // For example, after a reset the strict sequence P, audio, I, P feeds only the last two;
      // lenient feeding lets the audio through as well.
      return;
    }
  }
  int decoderType = 0;
  FRAMIX_GetFrmType(STRELL_GetDecHandle(0), frameType, &decoderType);
  // On a full buffer the stream is reset and the refused frame is not retried. Later P-frames
  // would refer to pictures that are gone, so feeding waits for the next I-frame. The header flag
  // is left alone, so the header is not sent again.
  if (FRAMIX_InputFrameData(m_hDecoder, frame, length, decoderType, param4, param5) == FRAMIX_ERR_BUFFER_FULL) {
    if (lenient) OutputDebugStringW(L"input fail *******************8");
    FRAMIX_ResetStream(m_hDecoder);
    m_bWaitIFrame = 1;
  }
}

void CPVPlay::DoRealMsg(int code) {
  switch (code) {
    case STRELL_REAL_MSG_RUNNING:
      m_bLost = 0;
      SetStateText(CString());
      PostVideoState();
      return;
    case STRELL_REAL_MSG_LOST:
      // The library keeps trying; the cell hears of a loss once.
      if (m_bLost.exchange(1) != 0) return;
      CLogWriter::GetInstance()->Log(1, L"CPVPlay::DoRealMsg: STRELL_REAL_MSG_LOST");
      // Has to precede SetStateText: it clears m_bDrawn, and with that flag still set the cell
      // would have its text cleared instead of showing the reconnecting text.
      WaitForNextStream();
      SetStateText(LangText(kReconnectingText));
      if (m_pCell != nullptr) m_pCell->PostChanFailed(this, code);
      return;
    case STRELL_REAL_MSG_USR_NORIGHT:
    case STRELL_REAL_MSG_DEV_OFFLINE:
    case STRELL_REAL_MSG_REFUSED:
    case STRELL_REAL_MSG_CHAN_FAILED:
    case STRELL_REAL_MSG_CLOSED:
      CLogWriter::GetInstance()->Log(1, L"CPVPlay::DoRealMsg: WM_MSG_CHAN_REAL_FAILED %d", code);
      if (m_pCell != nullptr) m_pCell->PostChanFailed(this, code);
      return;
    default:
      // Codes from -11 to 0 without a case of their own leave the state text as it is; other codes
      // clear it.
      if (code > 0 || code < -11) SetStateText(CString());
  }
}

// Keeps the decoder open but returns it to the state of a fresh one, so the resumed stream begins
// with header and I-frame.
void CPVPlay::WaitForNextStream() {
  {
    CAutoLock guard(&m_decLock);
    if (m_hDecoder != 0) FRAMIX_ResetStream(m_hDecoder);
    m_bWaitIFrame = 1;
    m_bHeaderFed = 0;
  }
  m_bDrawn = 0;
}

void CPVPlay::PostVideoState() {
  // Posted rather than sent, so the calling thread does not wait for the tree's window. The tree
  // may not exist, and then nothing is reported.
  if (CDlgPaneDev* tree = CDlgPaneDev::GetInstance()) {
    ::PostMessageW(tree->GetSafeHwnd(), WM_DEV_STATUS_CHANGED, static_cast<WPARAM>(m_nDevId), 0);
  }
}

// Before the first picture the cell itself shows the text. Once pictures arrive the cell's text is
// cleared and DrawStateText paints the stored copy over each picture, so m_strState is kept in
// both cases.
void CPVPlay::SetStateText(const CString& text) {
  if (m_pCell != nullptr) {
    if (m_bDrawn.load()) {
      m_pCell->ClearVideoTextIfShown();
    } else {
      m_pCell->SetVideoText(text);
    }
  }
  CAutoLock guard(&m_textLock);
  m_strState = text;
}

CString CPVPlay::GetStateText() {
  CAutoLock guard(&m_textLock);
  return m_strState;
}

void CPVPlay::DisplayCB(HDC hdc, int width, int height, int, int, int windowWidth, int windowHeight, void* user) {
  // The user pointer is the player that OpenPlayHandle registered with the callback.
  static_cast<CPVPlay*>(user)->OnDisplay(hdc, width, height, windowWidth, windowHeight);
}

// The decoder draws the picture stretched over the window; the overlays
// keep to the picture by the same scale.
void CPVPlay::OnDisplay(HDC hdc, int width, int height, int windowWidth, int windowHeight) {
  {
    // The size is recorded before the checks below, because SetSelectRect needs it to convert
    // window coordinates. The lock ends with the block, as DrawSelection takes it again.
    CAutoLock guard(&m_drawLock);
    m_nPicWidth = width;
    m_nPicHeight = height;
  }
  m_bDrawn = 1;
  if (hdc == nullptr || width <= 0 || height <= 0) return;
  // A window size of zero or less falls back to the picture size, which gives a scale of 1.
  const int shownWidth = windowWidth > 0 ? windowWidth : width;
  const int shownHeight = windowHeight > 0 ? windowHeight : height;
  DrawSelection(hdc, static_cast<double>(shownWidth) / width, static_cast<double>(shownHeight) / height);
  DrawStateText(hdc, shownWidth, shownHeight);
}

void CPVPlay::DrawSelection(HDC hdc, double scaleX, double scaleY) {
  CAutoLock guard(&m_drawLock);
  if (!m_bSelShown) return;
  // The selection is stored in picture pixels. With a 640 wide picture in a 320 wide window the
  // scale is 0.5, so a left edge of 100 is drawn at 50.
  const RECT shown{static_cast<LONG>(m_rcSelect.left * scaleX), static_cast<LONG>(m_rcSelect.top * scaleY),
                   static_cast<LONG>(m_rcSelect.right * scaleX), static_cast<LONG>(m_rcSelect.bottom * scaleY)};
  const int saved = SaveDC(hdc);
  SetBkMode(hdc, TRANSPARENT);
  HPEN pen = CreatePen(PS_SOLID, 1, kSelectColor);
  SelectObject(hdc, pen);
  if (m_nFocusStyle) {
    DrawFocusRect(hdc, &shown);
  } else {
    // The null brush leaves the inside unfilled, so the picture stays visible within the frame.
    SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Rectangle(hdc, shown.left, shown.top, shown.right, shown.bottom);
  }
  // Restoring the DC selects the earlier pen again; a pen must not be deleted while it is still
  // selected.
  RestoreDC(hdc, saved);
  DeleteObject(pen);
}

void CPVPlay::DrawStateText(HDC hdc, int width, int height) {
  CAutoLock guard(&m_textLock);
  if (m_strState.IsEmpty()) return;
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, kStateTextColor);
  // A small cell breaks the text over centred lines rather than cut its ends.
  constexpr UINT kFormat = DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
  RECT measured{0, 0, width, 0};
  // DT_CALCRECT draws nothing: it extends measured.bottom to the height of the wrapped text at
  // this width.
  DrawTextW(hdc, m_strState.GetString(), m_strState.GetLength(), &measured, kFormat | DT_CALCRECT);
  // For a height of 240 and a text 32 high, top is 104. A text taller than the cell would give a
  // negative value, so it starts at 0 and loses only its end.
  const int top = std::max(0, (height - static_cast<int>(measured.bottom)) / 2);
  RECT shown{0, top, width, top + measured.bottom};
  DrawTextW(hdc, m_strState.GetString(), m_strState.GetLength(), &shown, kFormat);
  SetBkMode(hdc, oldMode);
}

void CPVPlay::SetSelectRect(const RECT* selection, const RECT* window) {
  CAutoLock guard(&m_drawLock);
  // Until the first picture has been displayed its size is unknown and the selection is ignored;
  // any earlier one stays.
  if (m_nPicWidth <= 0 || m_nPicHeight <= 0) return;
  const int windowWidth = window->right - window->left, windowHeight = window->bottom - window->top;
  if (windowWidth <= 0 || windowHeight <= 0) return;
  // The inverse of the scale in OnDisplay: in a 320 wide window over a 640 wide picture it is 2,
  // so 50 is stored as 100. Stored this way, the selection keeps its place in the picture when the
  // window is resized.
  const double scaleX = static_cast<double>(m_nPicWidth) / windowWidth;
  const double scaleY = static_cast<double>(m_nPicHeight) / windowHeight;
  m_rcSelect.left = static_cast<LONG>(selection->left * scaleX);
  m_rcSelect.right = static_cast<LONG>(selection->right * scaleX);
  m_rcSelect.top = static_cast<LONG>(selection->top * scaleY);
  m_rcSelect.bottom = static_cast<LONG>(selection->bottom * scaleY);
  m_bSelShown = 1;
}

void CPVPlay::ClearSelectRect() {
  CAutoLock guard(&m_drawLock);
  m_bSelShown = 0;
}

void CPVPlay::SetSelectFocusStyle(int focus) {
  CAutoLock guard(&m_drawLock);
  m_nFocusStyle = focus;
}

bool CPVPlay::GetSelectRect(RECT* selection) {
  CAutoLock guard(&m_drawLock);
  // The result is in picture pixels, not window coordinates. Without a selection the caller's
  // rectangle is untouched.
  if (!m_bSelShown) return false;
  *selection = m_rcSelect;
  return true;
}

void CPVPlay::OpenSound() {
  {
    // The manager's lock is released at the end of this block, before m_decLock is taken, so the
    // two are not held together here.
    CAutoLock managerGuard(CVideoDataRecv::GetInstance()->GetLock());
    CVideoDataRecv::GetInstance()->PlaySound(m_nDevId, m_nChannel, m_nStreamType, 1);
  }
  CAutoLock guard(&m_decLock);
  m_bSound = m_bSound.load() ? 0 : 1;
  if (m_hDecoder != 0) FRAMIX_PlaySound(m_hDecoder);
}

void CPVPlay::CloseSound() {
  {
    CAutoLock managerGuard(CVideoDataRecv::GetInstance()->GetLock());
    CVideoDataRecv::GetInstance()->PlaySound(m_nDevId, m_nChannel, m_nStreamType, 0);
  }
  CAutoLock guard(&m_decLock);
  m_bSound = 0;
  if (m_hDecoder != 0) FRAMIX_StopSound(m_hDecoder);
}

void CPVPlay::SetVolume(int volume) {
  CAutoLock guard(&m_decLock);
  if (m_hDecoder != 0) FRAMIX_SetVolume(m_hDecoder, volume);
}

void CPVPlay::SetStreamMode(int mode) {
  CAutoLock guard(&m_decLock);
  if (m_hDecoder != 0) FRAMIX_SetStreamMode(m_hDecoder, mode);
}

void CPVPlay::SetDelayTime(int minMs, int maxMs) {
  CAutoLock guard(&m_decLock);
  if (m_hDecoder != 0) FRAMIX_SetDelayTime(m_hDecoder, minMs, maxMs);
}

void CPVPlay::AdjustWndRect() {
  CAutoLock guard(&m_decLock);
  if (m_hDecoder != 0) FRAMIX_AdjustedWndRect(m_hDecoder);
}

void CPVPlay::FlashWnd() {
  CAutoLock guard(&m_decLock);
  if (m_hDecoder != 0) FRAMIX_FlashWnd(m_hDecoder);
}

void CPVPlay::SetColorParams(int brightness, int contrast, int saturation, int hue, int reserved) {
  CAutoLock guard(&m_decLock);
  if (m_hDecoder == 0) return;
  const int result = FRAMIX_SetColorParams(m_hDecoder, brightness, contrast, saturation, hue, reserved);
  CLogWriter::GetInstance()->Log(2, L"CPVPlay::SetColorParams = %d", result);
}

void CPVPlay::GetColorParams(int* brightness, int* contrast, int* saturation, int* hue) {
  CAutoLock guard(&m_decLock);
  // Without a decoder the four outputs are left as the caller set them.
  if (m_hDecoder == 0) return;
  const int result = FRAMIX_GetColorParams(m_hDecoder, brightness, contrast, saturation, hue);
  CLogWriter::GetInstance()->Log(2, L"CPVPlay::GetColorParams = %d", result);
}

void CPVPlay::ShowOSDText(int line, const char* text, int x, int y, int reserved, int colour) {
  CAutoLock guard(&m_decLock);
  if (m_hDecoder != 0) FRAMIX_ShowOSDText(m_hDecoder, line, text, x, y, reserved, colour);
}

void CPVPlay::AddMenuItems(CMenu*, int*) {}

void CPVPlay::AddSoundMenuItem(CMenu* menu, int* position) {
  if (!CUserPrivilegeManger::GetInstance()->HasPrivilege(622)) return;
  // Sound counts as on if either the global switch or this player's flag is set, and the item
  // offers the opposite command.
  const bool on = CTrakonDlg::IsSoundOn() || m_bSound.load();
  CMenuManager::InsertItem(menu, *position, on ? kSoundOffCommand : kSoundOnCommand, LangText(on ? 16012 : 16011));
}

// Returns 0 with both outputs untouched; CPVPolling has a version that fills them and returns 1.
int CPVPlay::GetChannel(int*, int*) { return 0; }

int CPVPlay::CaptureBMP(const wchar_t*) { return 0; }

void CPVPlay::ShowVehicleOSD(int devId) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  if (config->GetOsd() == 0 || !HasDecoder()) return;
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
  if (vehicle == nullptr) return;
  const int colour = config->GetOsdColor();
  const CString lines[] = {vehicle->GetMainDevIdnoText(), vehicle->GetName(), vehicle->GetDriverName(),
                           vehicle->GetDriverPhone()};
  // The lines land at y 40, 55, 70 and 85.
  for (int line = 0; line < 4; ++line) {
    ShowOSDText(line, CStringA(lines[line]), kOsdX, kOsdTop + line * kOsdStep, 0, colour);
  }
}

void CPVPlay::ShowVehicleOSDAt(int devId, int x, int y, int colour) {
  // Unlike ShowVehicleOSD this does not ask the OSD setting; the caller gives position and colour.
  if (!HasDecoder()) return;
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
  if (vehicle == nullptr) return;
  const _GPSVehicleState* state = vehicle->GetStatusRecord();
  const CString lines[] = {vehicle->GetName(), vehicle->GetGpsTimeText(), vehicle->GetPositionText2(),
                           state != nullptr ? GetSpeedDirectionText(*state) : CString()};
  // Lines are 30 pixels apart: y 100 gives 100, 130, 160 and 190. Without a status record the
  // fourth line is sent empty.
  for (int line = 0; line < 4; ++line) ShowOSDText(line, CStringA(lines[line]), x, y + line * 30, 0, colour);
}

void CPVPlay::GetFlowRate(int* rate) { CVideoDataRecv::GetInstance()->GetFlowRate(m_nDevId, m_nChannel, m_nStreamType, rate); }

void CPVPlay::UpdateTitle(int devId, int channel, const wchar_t* prefix) {
  CString text;
  CVehicleBase* vehicle = devId != -1 ? CVMgrVehicle::GetInstance()->FindByDevId(devId) : nullptr;
  if (vehicle != nullptr) {
    const CString channelName = vehicle->GetChannelName(channel);
    // With a prefix the title has three parts even if the channel name is empty. Without one an
    // empty channel name leaves the title empty, as do a device id of -1 and an unknown vehicle.
    if (prefix != nullptr && *prefix != 0) {
      text.Format(L" %s - %s - %s", prefix, vehicle->GetName().GetString(), channelName.GetString());
    } else if (!channelName.IsEmpty()) {
      text.Format(L"%s - %s", vehicle->GetName().GetString(), channelName.GetString());
    }
  }
  if (m_pCell != nullptr) m_pCell->SetTitleText(text);
}

void CPVPlay::StopRealView() {
  CLogWriter::GetInstance()->Log(2, L"CPVPlay::StopRealView Enter");
  // The stream is stopped before its decoder is closed, and m_decLock is not held during StopReal.
  // Without a decoder only the log lines remain, so repeated calls do no harm.
  if (HasDecoder()) {
    CVideoDataRecv::GetInstance()->StopReal(m_nDevId, m_nChannel, m_nStreamType, this);
    CloseDecoder();
  }
  CLogWriter::GetInstance()->Log(2, L"CPVPlay::StopRealView Leave");
}

/*
 * Edits the motion detection settings of one device channel: on or off, sensitivity, and an area
 * drawn on a grid over a snapshot. Two independent answers must arrive before editing opens: the
 * parameters, through ReadCB and OnReadReply, and the picture, through OnSnapshot and a short
 * timer. m_bParamRead and m_bPictureReady record which has come, and the later one enables the
 * controls. OnOK writes the choices into m_Param and sends it, and SetCB and OnSetReply bring back
 * the result. The callbacks reach the window through m_hNotify, which is valid from OnInitDialog
 * to OnDestroy.
 */
#include "DlgDevChnMotionDetectConfig.h"

#include <cstring>

#include "CodeText.h"
#include "DevBase.h"
#include "DownObject.h"
#include "Language.h"
#include "McReply.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

// ApplyDraggedArea clears rows 1 to 7 before it writes a newly drawn area.
constexpr int kFirstDrawnRow = 1;
constexpr int kLastDrawnRow = 7;
// Column 0 of the grid is bit 10 of a row word and column 10 is bit 0.
constexpr int kTopBit = 10;
constexpr UINT kLayoutDelayMs = 10;
// What a read reply without a whole record is told as.
constexpr int kIncompleteReplyCode = 101;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDevChnMotionDetectConfig, CDlgPopupBase)
ON_BN_CLICKED(CDlgDevChnMotionDetectConfig::IDC_CLEAR, OnClearArea)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(CDlgDevChnMotionDetectConfig::WM_MOTION_READ, OnReadReply)
ON_MESSAGE(CDlgDevChnMotionDetectConfig::WM_MOTION_SET, OnSetReply)
ON_MESSAGE(CDlgDevChnMotionDetectConfig::WM_MOTION_SNAPSHOT, OnSnapshot)
END_MESSAGE_MAP()

CDlgDevChnMotionDetectConfig::CDlgDevChnMotionDetectConfig(int devId, int channel, CDownObject* snapshot,
                                                           CWnd* pParent)
    : CDlgPopupBase(IDD, pParent), m_nDevId(devId), m_nChannel(channel), m_pSnapshot(snapshot) {
  RegisterProgramResources();
}

// Repeats the cleanup of OnDestroy for a dialog whose window was never created. After OnDestroy
// the handles and the snapshot pointer are null, so nothing is released twice.
CDlgDevChnMotionDetectConfig::~CDlgDevChnMotionDetectConfig() {
  ReleaseRequest(m_hReadRequest);
  ReleaseRequest(m_hSetRequest);
  if (m_pSnapshot) m_pSnapshot->Stop();
}

void CDlgDevChnMotionDetectConfig::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PICTURE, m_Picture);
  DDX_Control(pDX, IDC_DETECT, m_Detect);
  DDX_Control(pDX, IDC_SENSITIVITY, m_Sensitivity);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_CLEAR, m_btnClear);
}

BOOL CDlgDevChnMotionDetectConfig::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  // Must be set before the read and the snapshot start below, because their answers are sent to
  // this handle.
  m_hNotify = GetSafeHwnd();
  CString title = LangText(67000);
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_nDevId);
  if (vehicle != nullptr) title += L" - " + vehicle->GetName() + L" - " + vehicle->GetChannelName(m_nChannel);
  SetWindowText(title);
  SetDlgItemText(IDC_HINT, LangText(67008));
  SetDlgItemText(IDC_DETECT_LABEL, LangText(67001));
  SetDlgItemText(IDC_SENSITIVITY_LABEL, LangText(67004));
  // The order matters: OnReadReply and OnOK treat index 0 as off and index 1 as on.
  for (int text : {67003, 67002}) m_Detect.AddString(LangText(text));
  // The index in this list is the very value kept in the sensitivity word, so the entries cannot
  // be reordered freely.
  for (int text : {67005, 67006, 67007}) m_Sensitivity.AddString(LangText(text));
  m_Detect.SetCurSel(0);
  m_Sensitivity.SetCurSel(0);
  m_btnClear.SetWindowText(LangText(67016));
  m_btnOK.SetWindowText(LangText(60007));
  m_btnCancel.SetWindowText(LangText(10002));
  for (CCxTextButton* button : {&m_btnOK, &m_btnCancel, &m_btnClear}) button->SetImages();
  m_Picture.m_bShowGrid = TRUE;
  m_Picture.m_bSelectMode = TRUE;
  EnableArea(FALSE);
  m_btnOK.EnableWindow(FALSE);
  // Without a vehicle no parameters are requested, so m_bParamRead stays false and the controls
  // remain disabled.
  if (vehicle != nullptr) {
    WIROX_MCReadMotionParam(vehicle->GetIdno(), m_nChannel, this, &CDlgDevChnMotionDetectConfig::ReadCB,
                            &m_hReadRequest);
  }
  if (m_pSnapshot) {
    // The target is set before Start so that an early notification already has a window to go to.
    m_pSnapshot->SetNotify(m_hNotify, WM_MOTION_SNAPSHOT);
    m_pSnapshot->Start();
  }
  return TRUE;
}

void CDlgDevChnMotionDetectConfig::EnableArea(BOOL enable) {
  for (CWnd* control : std::initializer_list<CWnd*>{&m_Detect, &m_Sensitivity, &m_btnClear, &m_Picture}) {
    control->EnableWindow(enable);
  }
}

void CDlgDevChnMotionDetectConfig::SetOkCaption(int textId) { m_btnOK.SetWindowText(LangText(textId)); }

// Takes the handle by reference in order to null the member itself. A null m_hSetRequest is how
// OnOK knows that no set is in progress.
void CDlgDevChnMotionDetectConfig::ReleaseRequest(void*& request) {
  if (request == nullptr) return;
  WIROX_MCReleaseHandle(request);
  request = nullptr;
}

// Touches no control and changes no state: it hands the message to the window, where OnReadReply
// does the work and releases it.
void CDlgDevChnMotionDetectConfig::ReadCB(void* message, void* user) {
  const auto* window = static_cast<const CDlgDevChnMotionDetectConfig*>(user);
  PostMcReply(window != nullptr ? window->m_hNotify : nullptr, WM_MOTION_READ, reinterpret_cast<WPARAM>(message), 0,
              message);
}

void CDlgDevChnMotionDetectConfig::SetCB(void* message, void* user) {
  const auto* window = static_cast<const CDlgDevChnMotionDetectConfig*>(user);
  PostMcReply(window != nullptr ? window->m_hNotify : nullptr, WM_MOTION_SET, reinterpret_cast<WPARAM>(message), 0,
              message);
}

LRESULT CDlgDevChnMotionDetectConfig::OnReadReply(WPARAM wParam, LPARAM) {
  void* message = reinterpret_cast<void*>(wParam);
  if (message == nullptr) return 0;
  ReleaseRequest(m_hReadRequest);
  const int result = WIROX_MCMsgGetResult(message);
  int length = 0;
  const void* data = WIROX_MCMsgGetData(message, &length);
  // A reply without a whole record counts as a failed read.
  const bool whole = result == 0 && data != nullptr && length >= static_cast<int>(sizeof(MotionParam));
  // A failed or short reply leaves m_Param as it was. The copy has to come before the message is
  // released on the next line.
  if (whole) std::memcpy(&m_Param, data, sizeof(MotionParam));
  WIROX_MCReleaseMsg(message);
  SetOkCaption(60007);
  if (!whole) {
    EnableArea(FALSE);
    SetStatus(LangText(10525) + GetErrorCodeText(result != 0 ? result : kIncompleteReplyCode));
    m_bParamRead = false;
    return 0;
  }
  m_Detect.SetCurSel(m_Param.words[MotionParam::kOnWord] != 0 ? 1 : 0);
  // A value beyond the list, such as 5, leaves the box without a selection. OnOK then gets -1 and
  // sends the word back as it was read.
  m_Sensitivity.SetCurSel(static_cast<int>(m_Param.words[MotionParam::kSensitivityWord]));
  // The picture has its own copy of the record for drawing, so a change to the rows of m_Param
  // alone does not show on the grid.
  std::memcpy(&m_Picture.m_area, &m_Param, sizeof(MotionParam));
  m_Picture.Invalidate();
  SetStatus(LangText(67014));
  m_bParamRead = true;
  // A snapshot laid out before the parameters came lets them be edited now.
  EnableArea(m_bPictureReady ? TRUE : FALSE);
  if (m_bPictureReady) m_btnOK.EnableWindow(TRUE);
  return 0;
}

// Code 3 leads to the picture being loaded and laid out, and code 1 carries an error number in
// lParam. Other codes are ignored.
LRESULT CDlgDevChnMotionDetectConfig::OnSnapshot(WPARAM wParam, LPARAM lParam) {
  if (wParam == 3) {
    SetTimer(kLayoutTimer, kLayoutDelayMs, nullptr);
  } else if (wParam == 1) {
    const int type = static_cast<int>(lParam);
    ShowMsgTip(type == kUnsupportedCode ? LangText(10525) + LangText(63012) : GetErrorMessage(type), L"", 0);
  }
  return 0;
}

void CDlgDevChnMotionDetectConfig::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kLayoutTimer) {
    CDlgPopupBase::OnTimer(nIDEvent);
    return;
  }
  // The timer serves as a one-shot delay. Left running, it would load and lay out the picture
  // again every 10 ms.
  KillTimer(kLayoutTimer);
  m_bPictureReady = true;
  if (m_pSnapshot) m_Picture.LoadFromFile(m_pSnapshot->GetDownFileName());
  LayOutPicture();
  SetStatus(CString());
  // Counterpart of the test at the end of OnReadReply: whichever answer comes second enables the
  // controls. With the picture first, a status text is shown and the controls stay off until the
  // parameters arrive.
  if (m_bParamRead) {
    EnableArea(TRUE);
    m_btnOK.EnableWindow(TRUE);
  } else {
    SetStatus(LangText(67017));
  }
}

// The picture keeps the snapshot's proportions, centred, 60 pixels below the
// top, its middle halfway down to the buttons.
void CDlgDevChnMotionDetectConfig::LayOutPicture() {
  CRect area;
  m_Picture.GetClientRect(&area);
  const int imageWidth = static_cast<int>(m_Picture.GetImageWidth());
  const int imageHeight = static_cast<int>(m_Picture.GetImageHeight());
  // Without a loaded image the control stays where it is, and the divisions below cannot meet a
  // zero.
  if (imageWidth <= 0 || imageHeight <= 0 || area.Height() <= 0) return;
  // Fits the image by height first and by width if that is too wide. In a 400 by 300 area a 1280
  // by 720 image gets width 300 * 1280 / 720 = 533, which exceeds 400, so the width becomes 400
  // and the height 400 * 720 / 1280 = 225. Multiplying before dividing keeps the integer loss
  // under one pixel.
  int height = area.Height();
  int width = height * imageWidth / imageHeight;
  if (width > area.Width()) {
    width = area.Width();
    height = width * imageHeight / imageWidth;
  }
  CRect client;
  GetClientRect(&client);
  CRect ok;
  m_btnOK.GetWindowRect(&ok);
  // GetWindowRect gives screen coordinates, while MoveWindow on a child expects those of the
  // parent's client area.
  ScreenToClient(&ok);
  const int top = client.top + kPictureTop;
  const int bottom = ok.top / 2 + height / 2;
  m_Picture.MoveWindow((client.Width() - width) / 2, top, width, bottom > top ? bottom - top : height);
}

// Replaces the stored area with the dragged rectangle, both ends included. A top row of 0 or less
// returns early and keeps the area in param. Dragging rows 2 to 3 and columns 3 to 5 clears rows 1
// to 7, then gives words 2 and 3 the bits 7, 6 and 5, which is 128 + 64 + 32 = 224.
void CDlgDevChnMotionDetectConfig::ApplyDraggedArea(MotionParam& param, int top, int left, int bottom, int right) {
  if (top <= 0) return;
  for (int row = kFirstDrawnRow; row <= kLastDrawnRow; ++row) param.words[row] = 0;
  for (int row = top; row <= bottom && row < MotionParam::kRows; ++row) {
    for (int column = left; column <= right && column <= kTopBit; ++column) {
      // In rows 1 to 7, cleared above, adding works like setting the bit, since the loop visits a
      // column once per row.
      param.words[row] += 1u << (kTopBit - column);
    }
  }
}

void CDlgDevChnMotionDetectConfig::OnOK() {
  // The OK button has two roles. While a set is pending it gives up waiting: the request is
  // released, the controls come back and nothing new is sent.
  if (m_hSetRequest != nullptr) {
    ReleaseRequest(m_hSetRequest);
    EnableArea(TRUE);
    SetOkCaption(60007);
    SetStatus(LangText(67011));
    return;
  }
  m_Param.words[MotionParam::kOnWord] = m_Detect.GetCurSel() == 0 ? 0 : 1;
  const int sensitivity = m_Sensitivity.GetCurSel();
  if (sensitivity >= 0 && sensitivity <= 2) m_Param.words[MotionParam::kSensitivityWord] = sensitivity;
  ApplyDraggedArea(m_Param, m_Picture.m_nFirstRow, m_Picture.m_nFirstCol, m_Picture.m_nLastRow,
                   m_Picture.m_nLastCol);
  CDevBase* device = CVMgrDevice::GetInstance()->FindById(m_nDevId);
  // Nothing has been sent at this point, but m_Param already holds the new choices.
  if (device == nullptr) return;
  WIROX_MCSetMotionParam(device->GetIdno(), m_nChannel, &m_Param, this, &CDlgDevChnMotionDetectConfig::SetCB,
                         &m_hSetRequest);
  SetStatus(LangText(67014));
  SetOkCaption(60012);
  // OK is not among the controls that EnableArea switches, so it stays usable for giving up the
  // wait.
  EnableArea(FALSE);
}

LRESULT CDlgDevChnMotionDetectConfig::OnSetReply(WPARAM wParam, LPARAM) {
  void* message = reinterpret_cast<void*>(wParam);
  if (message == nullptr) return 0;
  const int result = WIROX_MCMsgGetResult(message);
  WIROX_MCReleaseMsg(message);
  // Nulling the handle returns OK to its sending role; otherwise the next press would be taken as
  // giving up.
  ReleaseRequest(m_hSetRequest);
  SetOkCaption(60007);
  if (result == 0) {
    SetStatus(LangText(67015));
    EnableArea(TRUE);
  } else {
    SetStatus(LangText(10525) + GetErrorCodeText(result));
    // The editing controls go off after a failure, but OK still works and sends the settings
    // again.
    EnableArea(FALSE);
  }
  return 0;
}

// Zeroes the rows in both copies, m_Param for sending and m_area for drawing, so that they agree.
// The device learns of it when OK is pressed.
void CDlgDevChnMotionDetectConfig::OnClearArea() {
  for (int row = 0; row < MotionParam::kRows; ++row) m_Param.words[row] = 0;
  std::memset(m_Picture.m_area.words, 0, sizeof(uint32_t) * MotionParam::kRows);
  m_Picture.m_bNewSelection = FALSE;
  m_Picture.RedrawWithoutOverlay();
}

// Requests are released and the snapshot is stopped while the window still exists. Nulling
// m_hNotify afterwards leaves the callbacks no stale handle to post to.
void CDlgDevChnMotionDetectConfig::OnDestroy() {
  ReleaseRequest(m_hReadRequest);
  ReleaseRequest(m_hSetRequest);
  if (m_pSnapshot) m_pSnapshot->Stop();
  m_pSnapshot.reset();
  m_hNotify = nullptr;
  CDlgPopupBase::OnDestroy();
}

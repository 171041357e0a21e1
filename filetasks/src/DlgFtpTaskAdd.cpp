/*
 * Edits one JT/T 1078 FTP upload task and sends it to the server through the client library. The
 * entries live in members: UpdateControls shows them, ReadControls takes them back, and OnSave
 * turns them into m_Record and opens the request. The library answers on its own thread, so
 * OnAddCallback only posts the code and OnAddReply handles it on the window's thread. The window
 * hides after sending and is reused, and m_hRequest stays owned here until the next save or the
 * end of the window.
 */
#include "DlgFtpTaskAdd.h"

#include <cstring>
#include <string>

#include "DlgFtpTaskAlarmType.h"
#include "ProgramResources.h"
#include "StringHelpers.h"
#include "wirox.h"

namespace {

// The position of a text is the code sent in the record: 子码流 is entry 2 and goes out as stream
// type 2. Reordering a table changes what the server receives.
const wchar_t* const kFtpAddTypes[] = {L"音视频", L"音频", L"视频", L"视频或音视频"};
const wchar_t* const kFtpAddStreams[] = {L"主码流或子码流", L"主码流", L"子码流"};
const wchar_t* const kFtpAddStorages[] = {L"主存储器或灾备存储器", L"主存储器", L"灾备存储器"};

// Today's date only makes the value a valid one for a time picker; FtpTaskTime later takes the day
// from the date picker.
COleDateTime FtpClockTime(int hour, int minute, int second) {
  const COleDateTime today = COleDateTime::GetCurrentTime();
  return COleDateTime(today.GetYear(), today.GetMonth(), today.GetDay(), hour, minute, second);
}

// Copies at most size - 1 bytes and writes no terminator, so the field must be zeroed beforehand.
// A 40-byte field takes up to 39 bytes and longer text is cut. `size` must not be 0, or the
// subtraction wraps.
void CopyAnsiField(char* field, size_t size, const std::string& text) {
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgFtpTaskAdd, CDlgPopupBase)
ON_WM_DESTROY()
ON_MESSAGE(WM_FTP_TASK_ALARM_MASK, OnAlarmMask)
ON_MESSAGE(WM_FTP_TASK_ADD_REPLY, OnAddReply)
END_MESSAGE_MAP()

CDlgFtpTaskAdd::CDlgFtpTaskAdd(CWnd* pParent)
    : CDlgPopupBase(IDD, pParent),
      m_BeginDate(COleDateTime::GetCurrentTime()),
      m_EndDate(COleDateTime::GetCurrentTime()),
      m_BeginTime(FtpClockTime(0, 0, 0)),
      m_EndTime(FtpClockTime(23, 59, 59)) {
  RegisterProgramResources();
}

// Covers an object that goes away without OnDestroy; after OnDestroy the handle is already null
// and nothing is released twice.
CDlgFtpTaskAdd::~CDlgFtpTaskAdd() { ReleaseRequest(); }

BOOL CDlgFtpTaskAdd::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(L"添加FTP上传任务");
  m_cbChannel.SubclassDlgItem(IDC_CHANNEL, this);
  m_cbType.SubclassDlgItem(IDC_TYPE, this);
  m_cbStream.SubclassDlgItem(IDC_STREAM, this);
  m_cbStorage.SubclassDlgItem(IDC_STORAGE, this);
  m_dtBeginDate.SubclassDlgItem(IDC_BEGIN_DATE, this);
  m_dtEndDate.SubclassDlgItem(IDC_END_DATE, this);
  m_dtBeginTime.SubclassDlgItem(IDC_BEGIN_TIME, this);
  m_dtEndTime.SubclassDlgItem(IDC_END_TIME, this);
  m_btnSave.SubclassDlgItem(IDC_SAVE, this);
  m_btnAlarms.SubclassDlgItem(IDC_ALARMS, this);
  m_btnSave.SetWindowText(L"保存");
  m_btnAlarms.SetWindowText(L"...");
  m_btnSave.SetImages();
  m_btnAlarms.SetImages();
  const struct {
    int id;
    const wchar_t* text;
  } labels[] = {{1669, L"开始时间"}, {1679, L"结束时间"}, {1686, L"逻辑通道"}, {1687, L"报警标志"},
                {1688, L"资源类型"}, {1689, L"码流类型"}, {1690, L"存储类型"}, {1691, L"执行网络"}};
  for (const auto& label : labels) SetDlgItemText(label.id, label.text);
  SetDlgItemText(IDC_WIFI, L"无线网络(WIFI)");
  SetDlgItemText(IDC_LAN, L"有线网络(LAN)");
  SetDlgItemText(IDC_MOBILE, L"移动网络(3G/4G)");
  // The lists must have their rows before UpdateControls selects one by index.
  FillLists();
  UpdateControls();
  return TRUE;
}

void CDlgFtpTaskAdd::FillLists() {
  m_cbChannel.AddString(L"所有通道");
  for (int channel = 1; channel <= kChannels; ++channel) {
    CString text;
    text.Format(L"%s%d", L"通道", channel);
    m_cbChannel.AddString(text);
  }
  for (const wchar_t* text : kFtpAddTypes) m_cbType.AddString(text);
  for (const wchar_t* text : kFtpAddStreams) m_cbStream.AddString(text);
  for (const wchar_t* text : kFtpAddStorages) m_cbStorage.AddString(text);
}

// Does nothing before the window exists, so the members can be set earlier and are shown by
// OnInitDialog.
void CDlgFtpTaskAdd::UpdateControls() {
  if (!GetSafeHwnd()) return;
  m_dtBeginDate.SetTime(m_BeginDate);
  m_dtEndDate.SetTime(m_EndDate);
  m_dtBeginTime.SetTime(m_BeginTime);
  m_dtEndTime.SetTime(m_EndTime);
  m_cbChannel.SetCurSel(m_nChannel);
  m_cbType.SetCurSel(m_nType);
  m_cbStream.SetCurSel(m_nStream);
  m_cbStorage.SetCurSel(m_nStorage);
  SetDlgItemText(IDC_ALARM_TEXT, m_strAlarmText);
}

BOOL CDlgFtpTaskAdd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_SAVE) {
    OnSave();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_ALARMS) {
    OnChooseAlarms();
    return TRUE;
  }
  return CDlgPopupBase::OnCommand(wParam, lParam);
}

void CDlgFtpTaskAdd::ReadControls() {
  m_dtBeginDate.GetTime(m_BeginDate);
  m_dtEndDate.GetTime(m_EndDate);
  m_dtBeginTime.GetTime(m_BeginTime);
  m_dtEndTime.GetTime(m_EndTime);
  // A box without a selection answers -1, which becomes row 0 here. For the channel that means
  // every channel, and the cast in OnSave never sees -2.
  m_nChannel = std::max(m_cbChannel.GetCurSel(), 0);
  m_nType = std::max(m_cbType.GetCurSel(), 0);
  m_nStream = std::max(m_cbStream.GetCurSel(), 0);
  m_nStorage = std::max(m_cbStorage.GetCurSel(), 0);
}

void CDlgFtpTaskAdd::OnSave() {
  ReadControls();
  if (!IsFtpTimeRangeValid(m_BeginDate, m_BeginTime, m_EndDate, m_EndTime)) {
    MessageBox(kFtpRangeRefusal, L"", MB_OK);
    return;
  }
  m_Record = FtpTaskRecord1078{};
  if (m_strIdno.GetLength() > kMaxIdno) {
    MessageBox(L"车辆设备编号过长，请修改车辆设备编号", L"", MB_OK);
    return;
  }
  CopyAnsiField(m_Record.szServer, sizeof(m_Record.szServer), xWcharToAnsi(CString(L"S1")));
  CopyAnsiField(m_Record.szIdno, sizeof(m_Record.szIdno), xWcharToAnsi(m_strIdno));
  // Row 0 becomes -1, which is 0xFF in the record and means every channel; row 5, channel 5,
  // becomes 4.
  m_Record.cChannel = static_cast<int8_t>(m_nChannel - 1);
  m_Record.ucResourceType = static_cast<uint8_t>(m_nType);
  m_Record.ucStreamType = static_cast<uint8_t>(m_nStream);
  m_Record.ucStorageType = static_cast<uint8_t>(m_nStorage);
  // The ticked networks add up to a bit mask: WiFi and mobile together give 1 | 4 = 5, and no tick
  // leaves 0.
  const struct {
    int id;
    uint8_t bit;
  } networks[] = {{IDC_WIFI, 1}, {IDC_LAN, 2}, {IDC_MOBILE, 4}};
  for (const auto& network : networks) {
    if (IsDlgButtonChecked(network.id) == BST_CHECKED) m_Record.ucNetwork |= network.bit;
  }
  m_Record.uAlarmMask = m_uAlarmMask;
  m_Record.stBegin = FtpTaskTime(m_BeginDate, m_BeginTime);
  m_Record.stEnd = FtpTaskTime(m_EndDate, m_EndTime);
  // The previous request must be released before the library stores a new handle in m_hRequest, or
  // the old one could no longer be released.
  ReleaseRequest();
  m_Record.nTaskId = 0;
  m_nReplyCode = 0;
  // The record is a member rather than a local, so it still exists after this method returns.
  // `this` comes back as `user` in OnAddCallback.
  WIROX_MCAddFtpTask1078(&m_Record, this, &CDlgFtpTaskAdd::OnAddCallback, &m_hRequest, 1, 1);
  ShowWindow(SW_HIDE);
}

void CDlgFtpTaskAdd::OnChooseAlarms() {
  // Created on first use and kept until OnDestroy, so the ticks are still there when the window is
  // opened again.
  if (!m_pAlarmType) {
    m_pAlarmType = std::make_unique<CDlgFtpTaskAlarmType>(this);
    m_pAlarmType->Create(CDlgFtpTaskAlarmType::IDD, this);
    m_pAlarmType->CenterWindow(this);
  }
  m_pAlarmType->ShowWindow(SW_SHOW);
}

// wParam is the address of the sender's mask, not the mask itself, since 64 bits don't fit a
// 32-bit WPARAM. The value is copied here while the sender waits in SendMessage.
LRESULT CDlgFtpTaskAdd::OnAlarmMask(WPARAM wParam, LPARAM) {
  m_uAlarmMask = *reinterpret_cast<const uint64_t*>(wParam);
  m_strAlarmText = FtpAlarmMaskText(m_uAlarmMask);
  SetDlgItemText(IDC_ALARM_TEXT, m_strAlarmText);
  return 0;
}

// On a thread of the library: the window only hides, so it is there to take the post.
void CDlgFtpTaskAdd::OnAddCallback(int code, intptr_t, void* user) {
  auto* dialog = static_cast<CDlgFtpTaskAdd*>(user);
  ::PostMessageW(dialog->m_hWnd, WM_FTP_TASK_ADD_REPLY, static_cast<WPARAM>(code), 0);
}

// Success only leaves its code in m_nReplyCode; a failure is also shown, although the editor
// itself is already hidden.
LRESULT CDlgFtpTaskAdd::OnAddReply(WPARAM wParam, LPARAM) {
  m_nReplyCode = static_cast<int>(wParam);
  if (wParam == WIROX_CMD_FAILED) MessageBox(L"添加失败!", L"", MB_OK);
  return 0;
}

// Clearing the handle makes repeated calls harmless, which OnSave, OnDestroy and the destructor
// rely on.
void CDlgFtpTaskAdd::ReleaseRequest() {
  if (m_hRequest == nullptr) return;
  WIROX_CMDReleaseHandle(m_hRequest);
  m_hRequest = nullptr;
}

void CDlgFtpTaskAdd::OnDestroy() {
  // The alarm window goes before its object is freed, so its own message handlers can still run
  // during the destruction.
  if (m_pAlarmType && m_pAlarmType->GetSafeHwnd()) m_pAlarmType->DestroyWindow();
  m_pAlarmType.reset();
  ReleaseRequest();
  CDlgPopupBase::OnDestroy();
}

/*
 * Lets the user pick a begin and an end time of day inside a recording's span and, when asked for,
 * a playback mode and speed. The caller sets the span and the option pointers before the dialog
 * opens, as OnInitDialog fills the controls from them. Both an edit and the confirm button go
 * through CheckRange, which reads the two pickers again. A confirmed range replaces the span in
 * the same members that held the limits. Mode and speed go out through the caller's pointers,
 * which must stay valid until the dialog closes.
 */
#include "DlgTimeRange.h"

#include <algorithm>

#include "Language.h"
#include "Playback1078Texts.h"
#include "MsgTip.h"

namespace {

constexpr unsigned kLastSecond = 86399;
const wchar_t* const kFormats[] = {L".grec", L".mp4", L".avi"};

// Seconds past the day's last are cut to 23:59:59; 3661 gives 01:01:01.
CString ClockText(unsigned second) {
  second = std::min(second, kLastSecond);
  CString text;
  text.Format(L"%02u:%02u:%02u", second / 3600, second / 60 % 60, second % 60);
  return text;
}

// The picker takes a full date, so today's is filled in; CheckRange reads back just the hour,
// minute and second.
COleDateTime ClockTime(unsigned second) {
  second = std::min(second, kLastSecond);
  const COleDateTime today = COleDateTime::GetCurrentTime();
  return COleDateTime(today.GetYear(), today.GetMonth(), today.GetDay(), static_cast<int>(second / 3600),
                      static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
}

}  // namespace

// Both pickers share one handler, because a range can be judged only as a pair.
BEGIN_MESSAGE_MAP(CDlgTimeRange, CDlgPopupBase)
ON_NOTIFY(DTN_DATETIMECHANGE, CDlgTimeRange::IDC_BEGIN, OnTimeChange)
ON_NOTIFY(DTN_DATETIMECHANGE, CDlgTimeRange::IDC_END, OnTimeChange)
END_MESSAGE_MAP()

CDlgTimeRange::CDlgTimeRange(CWnd* pParent)
    : CDlgPopupBase(IDD, pParent),
      m_uBeginSecond(0),
      m_uEndSecond(0),
      m_pFile(nullptr),
      m_bTimesEditable(TRUE),
      m_strFormat(L".grec"),
      m_bFormatEnabled(TRUE),
      m_bPlaybackOptions(FALSE),
      m_pMode(nullptr),
      m_pSpeed(nullptr) {}

void CDlgTimeRange::SetFile(const RecFileInfo* file, unsigned beginSecond, unsigned endSecond) {
  m_pFile = file;
  m_uBeginSecond = beginSecond;
  m_uEndSecond = endSecond;
}

// Calling this is what makes the mode and speed lists appear; either pointer may be null if its
// value is not wanted.
void CDlgTimeRange::SetPlaybackOptions(int* mode, int* speed) {
  m_bPlaybackOptions = TRUE;
  m_pMode = mode;
  m_pSpeed = speed;
}

// An end of 0 means the end of the day, so a span that was never set runs from 00:00:00 to
// 23:59:59.
unsigned CDlgTimeRange::SpanEnd() const { return m_uEndSecond == 0 ? kLastSecond : m_uEndSecond; }

BOOL CDlgTimeRange::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  // The controls must be attached before the calls below can reach them.
  m_dtBegin.SubclassDlgItem(IDC_BEGIN, this);
  m_dtEnd.SubclassDlgItem(IDC_END, this);
  m_cbFormat.SubclassDlgItem(IDC_FORMAT, this);
  m_cbMode.SubclassDlgItem(IDC_MODE, this);
  m_cbSpeed.SubclassDlgItem(IDC_SPEED, this);
  m_btnOK.SubclassDlgItem(IDC_CONFIRM, this);
  m_btnCancel.SubclassDlgItem(IDC_CANCEL_RANGE, this);
  SetDlgItemText(IDC_BEGIN_LIMIT, L"(>=" + ClockText(m_uBeginSecond) + L")");
  SetDlgItemText(IDC_END_LIMIT, L"(=<" + ClockText(SpanEnd()) + L")");
  m_dtBegin.SetFormat(L"HH':'mm':'ss'");
  m_dtEnd.SetFormat(L"HH':'mm':'ss'");
  m_dtBegin.SetTime(ClockTime(m_uBeginSecond));
  m_dtEnd.SetTime(ClockTime(SpanEnd()));
  for (const wchar_t* format : kFormats) m_cbFormat.AddString(format);
  m_cbFormat.SetCurSel(0);
  m_cbFormat.EnableWindow(m_bFormatEnabled);
  // The pickers start on the whole span, for which no format is offered; OnTimeChange shows the
  // list once the range is narrowed.
  m_cbFormat.ShowWindow(SW_HIDE);
  GetDlgItem(IDC_FORMAT_LABEL)->ShowWindow(SW_HIDE);
  SetDlgItemText(1529, LangText(35005));
  SetDlgItemText(1530, LangText(35006));
  SetDlgItemText(IDC_FORMAT_LABEL, LangText(27123));
  SetDlgItemText(1110, L"");
  m_btnOK.SetText(LangText(10001));
  m_btnCancel.SetText(LangText(10003));
  m_btnOK.SetImages();
  m_btnCancel.SetImages();
  if (m_bPlaybackOptions) {
    for (const wchar_t* mode : kPlayModes1078) m_cbMode.AddString(mode);
    for (const wchar_t* speed : kPlaySpeeds1078) m_cbSpeed.AddString(speed);
    // OnConfirm hands back list positions, so the order of the two text tables decides what the
    // caller's numbers mean.
    m_cbMode.SetCurSel(0);
    m_cbSpeed.SetCurSel(0);
    for (UINT id : {IDC_MODE, IDC_MODE_LABEL, IDC_SPEED, IDC_SPEED_LABEL}) GetDlgItem(id)->ShowWindow(SW_SHOW);
  }
  m_dtBegin.EnableWindow(m_bTimesEditable);
  m_dtEnd.EnableWindow(m_bTimesEditable);
  return TRUE;
}

// Writes both picked times even when it returns false. The first rule broken gives the message:
// begin before the span, end after it, then end not later than begin. With a span of 3600 to 7200,
// picking 01:30:00 twice gives 5400 and 5400, which fails the third.
bool CDlgTimeRange::CheckRange(unsigned* begin, unsigned* end, bool report) {
  m_dtBegin.GetTime(m_Begin);
  m_dtEnd.GetTime(m_End);
  *begin = static_cast<unsigned>(m_Begin.GetHour() * 3600 + m_Begin.GetMinute() * 60 + m_Begin.GetSecond());
  *end = static_cast<unsigned>(m_End.GetHour() * 3600 + m_End.GetMinute() * 60 + m_End.GetSecond());
  CString reason;
  if (*begin < m_uBeginSecond) {
    reason = LangText(80201) + ClockText(m_uBeginSecond);
  } else if (SpanEnd() < *end) {
    reason = LangText(80202) + ClockText(SpanEnd());
  } else if (*end <= *begin) {
    reason = LangText(80203);
  } else {
    return true;
  }
  if (report) ShowMsgTip(reason, L"", 0);
  return false;
}

void CDlgTimeRange::OnTimeChange(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  unsigned begin = 0, end = 0;
  // A range that is invalid halfway through an edit is passed over silently and leaves the format
  // list as it was.
  if (!CheckRange(&begin, &end, false)) return;
  const int show = begin != m_uBeginSecond || end != SpanEnd() ? SW_SHOW : SW_HIDE;
  m_cbFormat.ShowWindow(show);
  GetDlgItem(IDC_FORMAT_LABEL)->ShowWindow(show);
}

BOOL CDlgTimeRange::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_CONFIRM) {
    OnConfirm();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_CANCEL_RANGE) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  return CDlgPopupBase::OnCommand(wParam, lParam);
}

void CDlgTimeRange::OnConfirm() {
  unsigned begin = 0, end = 0;
  // A refused range keeps the dialog open, with the reason shown by CheckRange.
  if (!CheckRange(&begin, &end, true)) return;
  // From here the members hold the choice, so opening the same object again without SetFile would
  // take it as the new limits.
  m_uBeginSecond = begin;
  m_uEndSecond = end;
  const int format = m_cbFormat.GetCurSel();
  // With no selection the earlier m_strFormat stays. The list is read even while hidden.
  if (format != CB_ERR) m_cbFormat.GetLBText(format, m_strFormat);
  if (m_bPlaybackOptions) {
    if (m_pMode != nullptr) *m_pMode = m_cbMode.GetCurSel();
    if (m_pSpeed != nullptr) *m_pSpeed = m_cbSpeed.GetCurSel();
  }
  EndDialog(IDOK);
}

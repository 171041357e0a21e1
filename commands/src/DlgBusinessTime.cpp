/*
 * Lets the user pick a period with a date and a time control for each end. OnInitDialog proposes
 * today from 00:00:00 to 23:00:00, and OnConfirm joins each pair into m_stStart and m_stEnd. The
 * dialog closes with IDOK only when the period passes the comparison; otherwise a tip appears and
 * it stays open.
 */
#include "DlgBusinessTime.h"

#include "Language.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "xDateTime.h"

namespace {

// Weekday and milliseconds stay 0, so no leftover of a control's clock gets into the comparison.
SYSTEMTIME PickedTime(const CDateTimeCtrl& date, const CDateTimeCtrl& time) {
  SYSTEMTIME day = {};
  SYSTEMTIME clock = {};
  date.GetTime(&day);
  time.GetTime(&clock);
  SYSTEMTIME result = {};
  result.wYear = day.wYear;
  result.wMonth = day.wMonth;
  result.wDay = day.wDay;
  result.wHour = clock.wHour;
  result.wMinute = clock.wMinute;
  result.wSecond = clock.wSecond;
  return result;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgBusinessTime, CDlgPopupBase)
ON_BN_CLICKED(CDlgBusinessTime::IDC_CONFIRM, OnConfirm)
ON_BN_CLICKED(CDlgBusinessTime::IDC_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CDlgBusinessTime::CDlgBusinessTime(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

void CDlgBusinessTime::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_START_DATE, m_dtStartDate);
  DDX_Control(pDX, IDC_START_TIME, m_dtStartTime);
  DDX_Control(pDX, IDC_END_DATE, m_dtEndDate);
  DDX_Control(pDX, IDC_END_TIME, m_dtEndTime);
}

BOOL CDlgBusinessTime::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SYSTEMTIME now = {};
  ::GetLocalTime(&now);
  // All four get the current time first, which sets the date controls to today; the time controls
  // are then overwritten.
  for (CDateTimeCtrl* picker : {&m_dtStartDate, &m_dtStartTime, &m_dtEndDate, &m_dtEndTime}) picker->SetTime(&now);
  SYSTEMTIME start = now;
  start.wHour = start.wMinute = start.wSecond = start.wMilliseconds = 0;
  m_dtStartTime.SetTime(&start);
  SYSTEMTIME end = start;
  end.wHour = 23;
  m_dtEndTime.SetTime(&end);
  return TRUE;
}

void CDlgBusinessTime::OnConfirm() {
  m_stStart = PickedTime(m_dtStartDate, m_dtStartTime);
  m_stEnd = PickedTime(m_dtEndDate, m_dtEndTime);
  // Only the result 1 for end against start is accepted, so the order of the arguments matters.
  if (CompareSystemTime(m_stEnd, m_stStart) == 1) {
    EndDialog(IDOK);
    return;
  }
  CString tip;
  ShowMsgTip(CLanguage::GetInstance()->GetText(tip, 27029), L"", 0);
}

void CDlgBusinessTime::OnCancelButton() { EndDialog(IDCANCEL); }

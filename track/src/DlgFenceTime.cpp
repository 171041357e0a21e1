/*
 * Lets the user edit the name, description, colour and time range of one search area; its
 * coordinates are only shown. The dialog works on the caller's _tagSearchArea: OnInitDialog copies
 * it into the controls and Confirm writes it back. Confirm checks the name before it writes
 * anything, so a cancelled or refused dialog leaves the area as it was.
 */
#include "DlgFenceTime.h"

#include <afxcmn.h>

#include <cstdio>
#include <cstring>

#include "AreaPointsText.h"
#include "Language.h"
#include "MsgTip.h"
#include "XListCtrl.h"
#include "SearchArea.h"

namespace {

constexpr int kNameChars = 16;
constexpr int kDescChars = 32;

CDateTimeCtrl* FencePicker(CWnd* dialog, int id) {
  return CWnd::FromHandleAs<CDateTimeCtrl>(::GetDlgItem(dialog->GetSafeHwnd(), id));
}

// Date of one picker with the time of day of another; the day of week and
// milliseconds stay as they were.
void ReadMoment(CWnd* dialog, int dateId, int timeId, SYSTEMTIME& moment) {
  SYSTEMTIME date{};
  SYSTEMTIME time{};
  FencePicker(dialog, dateId)->GetTime(&date);
  FencePicker(dialog, timeId)->GetTime(&time);
  moment.wYear = date.wYear;
  moment.wMonth = date.wMonth;
  moment.wDay = date.wDay;
  moment.wHour = time.wHour;
  moment.wMinute = time.wMinute;
  moment.wSecond = time.wSecond;
}

// Zero-fills the field and copies at most size - 1 bytes, so the text stays terminated however
// long it is. `size` must be at least 1.
void StoreAnsi(char* field, size_t size, const CString& text) {
  const CStringA ansi(text);
  std::memset(field, 0, size);
  std::strncpy(field, ansi.GetString(), size - 1);
}

// The text has red first while a COLORREF keeps red in its lowest byte, so the parts are taken out
// one by one: "FF8000" becomes RGB(255, 128, 0). Unreadable text becomes black.
COLORREF ColourOfText(const char* text) {
  unsigned value = 0;
  if (std::sscanf(text, "%x", &value) != 1) value = 0;
  return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

}  // namespace

CDlgFenceTime::CDlgFenceTime(_tagSearchArea* area, CXListCtrl* areas, CWnd* pParent)
    : CDlgPopupBase(IDD, pParent), m_pArea(area), m_pAreas(areas) {}

void CDlgFenceTime::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_COLOR, m_btnColor);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CDlgFenceTime::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  InitCaptions();
  CStringA longitudes;
  CStringA latitudes;
  AreaPointsToText(m_pArea->Map, longitudes, latitudes);
  SetDlgItemText(IDC_LONGITUDES, CString(longitudes));
  SetDlgItemText(IDC_LATITUDES, CString(latitudes));
  m_btnColor.SetColor(ColourOfText(m_pArea->Map.Info.szColor));
  FencePicker(this, IDC_START_DATE)->SetTime(&m_pArea->Start);
  FencePicker(this, IDC_START_TIME)->SetTime(&m_pArea->Start);
  FencePicker(this, IDC_END_DATE)->SetTime(&m_pArea->End);
  FencePicker(this, IDC_END_TIME)->SetTime(&m_pArea->End);
  for (int id : {IDC_START_TIME, IDC_END_TIME}) FencePicker(this, id)->SetFormat(L"HH':'mm':'ss");
  SetDlgItemText(IDC_NAME, m_pArea->Map.GetName());
  SetDlgItemText(IDC_DESC, m_pArea->Map.GetDesc());
  SendDlgItemMessage(IDC_NAME, EM_LIMITTEXT, kNameChars);
  SendDlgItemMessage(IDC_DESC, EM_LIMITTEXT, kDescChars);
  m_btnOK.SetImages();
  m_btnCancel.SetImages();
  return TRUE;
}

void CDlgFenceTime::InitCaptions() {
  SetWindowText(LangText(69112));
  const struct {
    int id;
    int text;
  } captions[] = {{1018, 69405}, {1383, 33103}, {1379, 69403}, {1380, 69404}, {1328, 84000},
                  {1329, 84001}, {1381, 69406}, {IDOK, 10001}, {IDCANCEL, 10003}};
  for (const auto& caption : captions) SetDlgItemText(caption.id, LangText(caption.text));
}

void CDlgFenceTime::ShowTip(int textId) { ShowMsgTip(LangText(textId), L"", 0); }

bool CDlgFenceTime::IsNameTaken(const CString& name) const {
  if (m_pAreas == nullptr || !m_pAreas->GetSafeHwnd()) return false;
  for (int row = 0; row < m_pAreas->GetItemCount(); ++row) {
    // The area's own row is skipped by comparing pointers, so an edited area may keep its name. A
    // new area has no row yet and is compared with them all.
    if (reinterpret_cast<_tagSearchArea*>(m_pAreas->GetItemKey(row)) == m_pArea) continue;
    if (m_pAreas->GetItemText(row, 0) == name) return true;
  }
  return false;
}

bool CDlgFenceTime::Confirm() {
  CString name;
  GetDlgItemText(IDC_NAME, name);
  if (name.IsEmpty()) {
    ShowTip(69407);
    return false;
  }
  if (IsNameTaken(name)) {
    ShowTip(10530);
    return false;
  }
  tagMyMapRecord& info = m_pArea->Map.Info;
  StoreAnsi(info.szName, sizeof(info.szName), name);
  const COLORREF colour = m_btnColor.GetColor();
  // Two digits per part, red first, is the form ColourOfText reads back when the dialog opens
  // again.
  std::snprintf(info.szColor, sizeof(info.szColor), "%02X%02X%02X", GetRValue(colour), GetGValue(colour),
                GetBValue(colour));
  ReadMoment(this, IDC_START_DATE, IDC_START_TIME, m_pArea->Start);
  ReadMoment(this, IDC_END_DATE, IDC_END_TIME, m_pArea->End);
  CString desc;
  GetDlgItemText(IDC_DESC, desc);
  StoreAnsi(info.szDesc, sizeof(info.szDesc), desc);
  return true;
}

void CDlgFenceTime::OnOK() {
  // A refused name leaves the dialog open, with the user's entries still in the controls.
  if (Confirm()) EndDialog(IDOK);
}

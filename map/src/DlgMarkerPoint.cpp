/*
 * Runs the dialog in which the user names, colours and categorises a map object, or a line in
 * MODE_LINE, and sends it to the server. SetFromMap or LoadForEdit has to prepare the members
 * before the dialog opens; Initialise then fills the controls, OnOK writes the input back and
 * Submit starts one of three requests. Library callbacks post window messages, whose handlers take
 * over the id, refresh map and list, or let the user try again. A non-null request handle marks a
 * pending request; ReleaseRequests clears the handles, so a late reply is ignored.
 */
#include "DlgMarkerPoint.h"

#include <afxdlgs.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "AreaPointsText.h"
#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "DlgPaneMap.h"
#include "DlgPaneMyMapInfo.h"
#include "DlgUpdateMarker.h"
#include "FleetRecordHelpers.h"
#include "GpsConvert.h"
#include "GpsRecords.h"
#include "Language.h"
#include "LoginInfo.h"
#include "MapObjKind.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "StringHelpers.h"
#include "TrakonDlg.h"
#include "wirox.h"

namespace {

// Category entries in list order: (text, value).
constexpr int kCategories[][2] = {{69420, 2}, {69421, 3}, {69422, 4}, {69423, 5}, {69424, 6},  {69425, 7},
                                  {69426, 8}, {69427, 9}, {69434, 10}, {69435, 11}, {69428, 12}};
// Pairs of check box and bit in byWifiAttr. All four bits lie in the low half of the byte; OnOK
// rebuilds that half and keeps the high one, so a bit above 0x08 would need its mask changed too.
constexpr int kWifiChecks[][2] = {{CDlgMarkerPoint::IDC_WIFI_CAMERA_OFF, 0x01},
                                  {CDlgMarkerPoint::IDC_WIFI_CAMERA_ON, 0x02},
                                  {CDlgMarkerPoint::IDC_WIFI_ON, 0x04},
                                  {CDlgMarkerPoint::IDC_WIFI_NO_GPS, 0x08}};
constexpr int kRowGap = 8;

bool IsArea(int kind) { return kind == MAP_OBJ_RECTANGLE || kind == MAP_OBJ_POLYGON; }

// `text` in the ANSI code page, at most `limit` bytes, never half a character.
template <size_t N>
void PutAnsi(char (&field)[N], const CString& text) {
  // Converting one character at a time shows its size in bytes before it is added. With N = 4
  // there is room for 3 bytes: of two double-byte characters the first fits, the second would make
  // 4, and the loop stops.
  CStringA out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const CStringA next(text.Mid(i, 1));
    if (out.GetLength() + next.GetLength() > static_cast<int>(N) - 1) break;
    out += next;
  }
  // Clearing the whole field supplies the terminator and leaves no bytes of a longer earlier text
  // behind.
  memset(field, 0, N);
  memcpy(field, out.GetString(), static_cast<size_t>(out.GetLength()));
}

// A field in UTF-8 for the server, unless it already is; cut at a character.
template <size_t N>
void FieldToUtf8(char (&field)[N]) {
  // The field may be full to its last byte without a terminator, so it is read through a copy one
  // byte longer.
  char text[N + 1] = {};
  memcpy(text, field, N);
  if (IsUtf8(text)) return;
  // Leaves room for three UTF-8 bytes per ANSI byte, so the text is cut below and not during the
  // conversion.
  char utf8[N * 3 + 1] = {};
  AnsiToUtf8(text, utf8, sizeof(utf8));
  // The cut moves back while it would fall on a continuation byte. With N = 6 and two three-byte
  // characters, length starts at 5, bytes 5 and 4 are continuations, byte 3 starts a character,
  // and so 3 bytes are kept.
  size_t length = strnlen(utf8, N - 1);
  while (length > 0 && length < strlen(utf8) && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) --length;
  memset(field, 0, N);
  memcpy(field, utf8, length);
}

// The radius the circle is drawn with: as drawn (or stored) first, else as entered.
int CircleRadiusOf(const _tagMyMapInfo& object) {
  return object.Info.nCircleRadius != 0 ? object.Info.nCircleRadius : object.Info.wRadius;
}

COLORREF ColourOf(const char* hex) {
  // Text that is not exactly six characters long gives red. The digits are in the order RRGGBB
  // while COLORREF keeps red in the lowest byte, hence the split: "00FF80" becomes RGB(0, 255,
  // 128).
  if (strnlen(hex, 10) != 6) return RGB(255, 0, 0);
  const unsigned long value = strtoul(hex, nullptr, 16);
  return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgMarkerPoint, CDlgPopupBase)
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_EDIT_POINTS, OnEditPoints)
ON_BN_CLICKED(IDC_PICTURE, OnChoosePicture)
ON_MESSAGE(WM_MARKER_MC_REPLY, OnMarkerReply)
ON_MESSAGE(WM_MARKER_BULK_REPLY, OnBulkReply)
ON_MESSAGE(WM_MARKER_LINE_ID, OnLineId)
ON_MESSAGE(WM_MARKER_LINE_FAILED, OnLineFailed)
ON_MESSAGE(WM_MARKER_LINE_DONE, OnLineDone)
END_MESSAGE_MAP()

CDlgMarkerPoint::CDlgMarkerPoint(CWnd*) : CDlgPopupBase(IDD, nullptr) {}

// The callbacks hold a plain pointer to this dialog, so pending requests are released before the
// object goes.
CDlgMarkerPoint::~CDlgMarkerPoint() { ReleaseRequests(); }

void CDlgMarkerPoint::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_COLOR, m_btnColor);
  DDX_Control(pDX, IDC_CATEGORY, m_cmbCategory);
  DDX_Control(pDX, IDC_EDIT_POINTS, m_btnEditPoints);
  DDX_Control(pDX, IDC_PICTURE, m_btnPicture);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Text(pDX, IDC_NAME, m_strName);
  DDX_Text(pDX, IDC_DESC, m_strDesc);
  DDX_Text(pDX, IDC_RADIUS, m_nRadius);
}

// The meaning of `third` depends on the kind: for a circle it is the radius as a number and the
// colour starts as red, for other kinds it is the colour text. Text that is no number gives radius
// 0.
void CDlgMarkerPoint::SetFromMap(int kind, const CString& longitudes, const CString& latitudes,
                                 const CString& third) {
  m_bEdit = FALSE;
  m_Object.Info.nType = kind;
  m_Object.SetPoints(CStringA(longitudes), CStringA(latitudes));
  if (kind == MAP_OBJ_CIRCLE) {
    m_Object.Info.nCircleRadius = _wtoi(third);
    PutAnsi(m_Object.Info.szColor, L"FF0000");
  } else {
    PutAnsi(m_Object.Info.szColor, third.Left(9));
  }
}

// Needs m_Object to be filled already and has to run before the dialog opens, because
// FillCategoryCombo selects the entry by m_nCategory.
void CDlgMarkerPoint::LoadForEdit() {
  m_bEdit = TRUE;
  m_strName = m_Object.GetName();
  m_strDesc = m_Object.GetDesc();
  m_nCategory = m_Object.Info.nAreaType;
}

BOOL CDlgMarkerPoint::IsWaiting() const {
  return m_hMarkerRequest != nullptr || m_hBulkRequest != nullptr || m_hLineRequest != nullptr;
}

BOOL CDlgMarkerPoint::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  // Has to be known before Initialise, since both PlaceRows and ShowObject depend on it.
  m_bShowWifi = CConfigSelvoINI::GetInstance()->IsShowFenceWifiProperties();
  Initialise();
  return TRUE;
}

// Runs when the dialog opens and again after each accepted point edit, so its steps must give the
// right result when repeated on controls already moved and filled.
void CDlgMarkerPoint::Initialise() {
  const int kind = m_Object.Info.nType;
  PlaceRows();
  SetTexts();
  UpdateCaption(CString());
  SendDlgItemMessage(IDC_NAME, EM_LIMITTEXT, 32, 0);
  SendDlgItemMessage(IDC_DESC, EM_LIMITTEXT, 64, 0);
  GetDlgItem(IDC_LONGITUDE)->EnableWindow(FALSE);
  GetDlgItem(IDC_LATITUDE)->EnableWindow(FALSE);
  m_btnPicture.SetWindowText(L"...");
  const CString theme = CPathManager::GetInstance()->GetThemeFolder();
  const CString over = theme + L"update_gps_over.jpg";
  m_btnEditPoints.SetImages(theme + L"update_gps_nomal.jpg", over, over);
  // The combo is left alone on a later run, which keeps the category the user has picked
  // meanwhile.
  if (!m_bCategoriesFilled) FillCategoryCombo();
  // The radius controls start disabled; ShowObject, called below, enables them again for a circle
  // outside line mode.
  for (int id : {int{IDC_RADIUS}, 1020, 1548}) GetDlgItem(id)->EnableWindow(FALSE);
  m_btnColor.SetColor(ColourOf(m_Object.Info.szColor));
  ShowObject();
  CheckDlgButton(IDC_SHARE, BST_UNCHECKED);
  const int radiusShow = kind == MAP_OBJ_CIRCLE ? SW_SHOW : SW_HIDE;
  for (int id : {int{IDC_RADIUS}, 1020, 1548}) GetDlgItem(id)->ShowWindow(radiusShow);
  m_btnEditPoints.ShowWindow(SW_SHOW);
  if (CConfigSelvoINI::GetInstance()->IsShowWifiDownloadTask()) {
    for (int id : {int{IDC_WIFI_GROUP}, int{IDC_WIFI_CAMERA_OFF}, int{IDC_WIFI_ON}, int{IDC_WIFI_NO_GPS}}) GetDlgItem(id)->ShowWindow(SW_HIDE);
  }
  // Comes last because ShowObject sets m_strName and m_nRadius, which reach their edits through
  // this call.
  UpdateData(FALSE);
}

// The rows below the coordinates: the radius for a circle, the WiFi group for
// an area when it is shown, then OK and Cancel; the dialog ends below them.
void CDlgMarkerPoint::PlaceRows() {
  const int kind = m_Object.Info.nType;
  const bool wifi = m_bShowWifi && IsArea(kind);
  auto rectOf = [this](int id) {
    CRect rect;
    // GetWindowRect gives screen coordinates, but MoveWindow on a child expects those of the
    // dialog's client area.
    GetDlgItem(id)->GetWindowRect(&rect);
    ScreenToClient(&rect);
    return rect;
  };
  int bottom = rectOf(IDC_LATITUDE).bottom;
  if (kind == MAP_OBJ_CIRCLE) bottom = rectOf(IDC_RADIUS).bottom;
  const int shownWifi = wifi ? SW_SHOW : SW_HIDE;
  for (int id : {int{IDC_WIFI_GROUP}, int{IDC_WIFI_CAMERA_OFF}, int{IDC_WIFI_ON}, int{IDC_WIFI_NO_GPS}}) GetDlgItem(id)->ShowWindow(shownWifi);
  if (wifi) {
    const CRect group = rectOf(IDC_WIFI_GROUP);
    // The shift is measured from where the group stands now, so a second run moves nothing. With
    // bottom 200 and the group at 300 it is 200 + 8 - 300 = -92; afterwards the group is at 208
    // and the shift is 0.
    const int shift = bottom + kRowGap - group.top;
    for (int id : {int{IDC_WIFI_GROUP}, int{IDC_WIFI_CAMERA_OFF}, int{IDC_WIFI_CAMERA_ON}, int{IDC_WIFI_ON}, int{IDC_WIFI_NO_GPS}}) {
      CRect rect = rectOf(id);
      rect.OffsetRect(0, shift);
      GetDlgItem(id)->MoveWindow(&rect);
    }
    bottom = rectOf(IDC_WIFI_GROUP).bottom;
  }
  int buttonBottom = 0;
  for (int id : {IDOK, IDCANCEL}) {
    CRect rect = rectOf(id);
    rect.OffsetRect(0, bottom + kRowGap * 2 - rect.top);
    GetDlgItem(id)->MoveWindow(&rect);
    buttonBottom = rect.bottom;
  }
  CRect window;
  GetWindowRect(&window);
  CRect client;
  GetClientRect(&client);
  // SetWindowPos takes the outer height, so the difference between window and client height adds
  // the caption and borders to the height the rows need.
  const int height = buttonBottom + kRowGap + kBottomHeight + (window.Height() - client.Height());
  SetWindowPos(nullptr, 0, 0, window.Width(), height, SWP_NOMOVE | SWP_NOZORDER);
}

void CDlgMarkerPoint::SetTexts() {
  // Points and circles share one pair of labels for the coordinate edits, areas use the other.
  const bool pointLike = m_Object.Info.nType == MAP_OBJ_POINT || m_Object.Info.nType == MAP_OBJ_CIRCLE;
  const int texts[][2] = {{1033, 69402}, {1381, 69406}, {1379, pointLike ? 69403 : 69412},
                          {IDOK, 10001}, {1380, pointLike ? 69404 : 69413}, {IDCANCEL, 10003},
                          {1018, 69405}, {1383, 33103}, {1019, 69408}, {1548, 69510},
                          {1034, 69409}, {1020, 82308}, {1604, 69436}, {1600, 69437},
                          {1601, 69438}, {1602, 69439}, {1605, 69440}};
  for (const auto& [id, text] : texts) SetDlgItemText(id, LangText(text));
}

// The suffix is shown for objects and ignored in line mode. An empty text gives the plain caption.
void CDlgMarkerPoint::UpdateCaption(const CString& text) {
  CString caption;
  if (m_nMode == MODE_LINE) {
    caption = LangText(69414);
  } else {
    switch (m_Object.Info.nType) {
      case MAP_OBJ_POINT: caption = LangText(69401); break;
      case MAP_OBJ_RECTANGLE: caption = LangText(69410); break;
      case MAP_OBJ_POLYGON: caption = LangText(69411); break;
      case MAP_OBJ_CIRCLE: caption = LangText(69416); break;
      default: break;
    }
    if (!text.IsEmpty()) caption += L" - " + text;
  }
  SetWindowText(caption);
}

void CDlgMarkerPoint::FillCategoryCombo() {
  m_cmbCategory.ResetContent();
  for (const auto& [text, value] : kCategories) {
    const int item = m_cmbCategory.AddString(LangText(text));
    // The value travels as item data at the index AddString returned, so OnOK can read the
    // category whatever position the entry has in the list.
    m_cmbCategory.SetItemData(item, static_cast<DWORD_PTR>(value));
    // When no value matches m_nCategory nothing is selected, and OnOK then stores -1 unless the
    // user picks an entry.
    if (value == m_nCategory) m_cmbCategory.SetCurSel(item);
  }
}

void CDlgMarkerPoint::ShowObject() {
  const int kind = m_Object.Info.nType;
  // A name already typed or loaded wins over the one in the object, so a repeated Initialise does
  // not undo the user's input.
  m_strName = m_strName.IsEmpty() ? m_Object.GetName()
                                  : m_strName;
  // Every kind shows all its points: the longitudes in one edit, the latitudes
  // in the other, in the order the point editor lists them.
  CStringA longitudes, latitudes;
  AreaPointsToText(m_Object, longitudes, latitudes);
  SetDlgItemText(IDC_LONGITUDE, CString(longitudes));
  SetDlgItemText(IDC_LATITUDE, CString(latitudes));
  if (m_nMode == MODE_OBJECT && kind == MAP_OBJ_CIRCLE) {
    for (int id : {int{IDC_RADIUS}, 1020, 1548}) GetDlgItem(id)->EnableWindow(TRUE);
    m_nRadius = CircleRadiusOf(m_Object);
  }
  if (m_bShowWifi) {
    for (const auto& [id, bit] : kWifiChecks) CheckDlgButton(id, (m_Object.Info.byWifiAttr & bit) ? BST_CHECKED : BST_UNCHECKED);
  }
}

// The radius the user sees is the one the circle is drawn and stored with, so
// both fields take it; the entered field holds at most 65535 metres.
void CDlgMarkerPoint::SetCircleRadius(int radius) {
  // Clamping comes before the cast to 16 bits, which would otherwise wrap: 70000 is stored as
  // 65535 and not as 4464, and -5 becomes 0.
  radius = radius < 0 ? 0 : (radius > 0xFFFF ? 0xFFFF : radius);
  m_Object.Info.wRadius = static_cast<uint16_t>(radius);
  m_Object.Info.nCircleRadius = radius;
}

void CDlgMarkerPoint::EnableInputs(BOOL enable) {
  // OK is among the disabled controls, so a second request cannot be started by its button while
  // one runs. Cancel is not, and the user can still abandon the request.
  for (int id : {int{IDC_NAME}, int{IDC_CATEGORY}, int{IDC_SHARE}, int{IDC_DESC}, IDOK}) GetDlgItem(id)->EnableWindow(enable);
}

int CDlgMarkerPoint::ShowTip(const CString& text) { return ShowMsgTip(text, L"", 0); }

void CDlgMarkerPoint::OnOK() {
  // MFC reports input it cannot convert, such as letters in the radius, and returns FALSE; the
  // dialog then stays open.
  if (!UpdateData(TRUE)) return;
  // Trim changes the string in place, so the test for a blank name works on a copy and leaves
  // m_strName as typed.
  CString name = m_strName;
  if (name.Trim().IsEmpty()) {
    GetDlgItem(IDC_NAME)->SetFocus();
    ShowTip(LangText(69407));
    return;
  }
  // EM_LIMITTEXT restricts typing but not text set by the program, so a long stored name can still
  // arrive here. Lengths are tested before trimming, so outer blanks count.
  if (m_strName.GetLength() > 32 || m_strDesc.GetLength() > 64) return;
  m_strName.Trim();
  m_strDesc.Trim();
  PutAnsi(m_Object.Info.szName, m_strName);
  PutAnsi(m_Object.Info.szDesc, m_strDesc);
  CString colour;
  m_btnColor.GetColorHex(colour);
  PutAnsi(m_Object.Info.szColor, colour);
  const int item = m_cmbCategory.GetCurSel();
  m_Object.Info.nAreaType = item >= 0 ? static_cast<int32_t>(m_cmbCategory.GetItemData(item)) : -1;
  m_Object.Info.bShare = IsDlgButtonChecked(IDC_SHARE) == BST_CHECKED ? 1 : 0;
  if (m_Object.Info.nType == MAP_OBJ_CIRCLE) SetCircleRadius(m_nRadius);
  m_Object.Info.wCoordType = static_cast<uint16_t>(CGpsConvert::GetCurrentCoordType());
  UpdateCaption(LangText(10032));
  EnableInputs(FALSE);
  m_Object.Info.byModify = m_bEdit ? 1 : 0;
  if (m_bShowWifi && IsArea(m_Object.Info.nType)) {
    // Keeps the four high bits, which have no check box here. From 0x35, with the boxes for 0x02
    // and 0x08 checked, the result is 0x30 | 0x02 | 0x08 = 0x3A.
    uint8_t attributes = m_Object.Info.byWifiAttr & 0xF0;
    for (const auto& [id, bit] : kWifiChecks) {
      if (IsDlgButtonChecked(id) == BST_CHECKED) attributes |= static_cast<uint8_t>(bit);
    }
    m_Object.Info.byWifiAttr = attributes;
  }
  Submit();
}

void CDlgMarkerPoint::Submit() {
  // The texts are turned into UTF-8 in a copy, so m_Object keeps the ANSI form that the map and
  // the list are given later.
  _tagMyMapInfo copy = m_Object;
  FieldToUtf8(copy.Info.szName);
  FieldToUtf8(copy.Info.szDesc);
  const _GPSAppInfo* app = CLoginInfo::GetInstance()->GetAppInfo();
  int result = 0;
  // Servers above kBulkMarkerBuild take objects and lines alike through the bulk command. Others,
  // and the case without app info, need separate calls for a line and for a marker.
  if (app != nullptr && app->nSvrBuild > kBulkMarkerBuild) {
    // The item holds pointers into `copy`, which lives until Submit returns.
    const WIROX_MAP_MARKER_ITEM item{&copy.Info, copy.Points.empty() ? nullptr : copy.Points.data(), 0};
    result = WIROX_CMDAddMapMarkers(&item, 1, this, &CDlgMarkerPoint::BulkReplyCB, &m_hBulkRequest);
  } else if (m_nMode == MODE_LINE) {
    auto record = std::make_unique<MapLineServerRecord>();
    copy.Info.nType = MAP_OBJ_LINE;
    copy.ToLineRecord(*record);
    result = WIROX_CMDAddMapLine(record.get(), this, &CDlgMarkerPoint::LineReplyCB, &m_hLineRequest);
  } else {
    MapMarkerServerRecord record;
    copy.ToServerRecord(record);
    result = WIROX_MCAddMapMarker(&record, this, &CDlgMarkerPoint::MarkerReplyCB, &m_hMarkerRequest);
  }
  // A request that could not be started is reported at once, and the inputs are opened again so
  // the user can retry.
  if (result != 0) {
    ShowTip(GetErrorMessage(result));
    EnableInputs(TRUE);
  }
}

// Posts the reply to the dialog so that it is handled on the window's own thread. A successful
// post hands ownership of the message to OnMarkerReply; without a window or when posting fails, it
// is released here.
void CDlgMarkerPoint::MarkerReplyCB(void* message, void* user) {
  auto* dialog = static_cast<CDlgMarkerPoint*>(user);
  const HWND hwnd = dialog != nullptr ? dialog->GetSafeHwnd() : nullptr;
  if (hwnd == nullptr || !::PostMessageW(hwnd, WM_MARKER_MC_REPLY, reinterpret_cast<WPARAM>(message), 0)) {
    WIROX_MCReleaseMsg(message);
  }
}

void CDlgMarkerPoint::BulkReplyCB(int code, intptr_t parameter, void* user) {
  auto* dialog = static_cast<CDlgMarkerPoint*>(user);
  if (dialog != nullptr) ::PostMessageW(dialog->GetSafeHwnd(), WM_MARKER_BULK_REPLY, code, parameter);
}

void CDlgMarkerPoint::LineReplyCB(int code, intptr_t parameter, void* user) {
  auto* dialog = static_cast<CDlgMarkerPoint*>(user);
  if (dialog == nullptr) return;
  // The code itself is the index and entry 0 is a filler, so the range test has to come before the
  // lookup, and the three WIROX_CMD codes must keep the order of this table.
  const UINT messages[] = {0, WM_MARKER_LINE_ID, WM_MARKER_LINE_FAILED, WM_MARKER_LINE_DONE};
  if (code < WIROX_CMD_DATA || code > WIROX_CMD_SUCCESS) return;
  ::PostMessageW(dialog->GetSafeHwnd(), messages[code], static_cast<WPARAM>(parameter), 0);
}

LRESULT CDlgMarkerPoint::OnMarkerReply(WPARAM wParam, LPARAM) {
  void* message = reinterpret_cast<void*>(wParam);
  // A null handle means the request was already released, for example by Cancel. The result is
  // then ignored, but the message is still freed below because this handler owns it.
  if (message != nullptr && m_hMarkerRequest != nullptr) {
    OnRequestResult(WIROX_MCMsgGetValue(message, 0), WIROX_MCMsgGetResult(message));
  }
  if (message != nullptr) WIROX_MCReleaseMsg(message);
  return 0;
}

LRESULT CDlgMarkerPoint::OnBulkReply(WPARAM wParam, LPARAM lParam) {
  if (m_hBulkRequest == nullptr) return 0;
  if (wParam == WIROX_CMD_DATA) {
    // The id arrives ahead of the final code, so it is kept in m_Object until WIROX_CMD_SUCCESS
    // passes it on.
    m_Object.Info.nId = static_cast<int32_t>(lParam);
  } else if (wParam == WIROX_CMD_FAILED) {
    OnRequestResult(m_Object.Info.nId, static_cast<int>(lParam));
  } else if (wParam == WIROX_CMD_SUCCESS) {
    OnRequestResult(m_Object.Info.nId, 0);
  }
  return 0;
}

LRESULT CDlgMarkerPoint::OnLineId(WPARAM wParam, LPARAM) {
  // An edited line keeps the id it already has; a new one takes the id the server assigned.
  if (m_hLineRequest != nullptr && !m_bEdit) m_Object.Info.nId = static_cast<int32_t>(wParam);
  return 0;
}

LRESULT CDlgMarkerPoint::OnLineFailed(WPARAM wParam, LPARAM) {
  if (m_hLineRequest == nullptr) return 0;
  // Releasing and clearing the handle ends this attempt, so IsWaiting reports no line request and
  // a new OK can start another.
  WIROX_CMDReleaseHandle(m_hLineRequest);
  m_hLineRequest = nullptr;
  ShowTip(GetErrorMessage(static_cast<int>(wParam)));
  EnableInputs(TRUE);
  return 0;
}

LRESULT CDlgMarkerPoint::OnLineDone(WPARAM, LPARAM) {
  if (m_hLineRequest == nullptr) return 0;
  if (m_bEdit) ApplyEditedLine();
  Finish(10030);
  return 0;
}

void CDlgMarkerPoint::ApplyEditedLine() {
  if (CDlgPaneMap* map = FindMainMapPane()) {
    // The map replaces a line by deleting it under its id and inserting the new shape, so the
    // delete has to come first.
    map->DeleteLineMarker(m_Object.Info.nId);
    map->InsertLineMarker(&m_Object);
  }
  CVMgrMyMapInfomation::GetInstance()->AddLine(m_Object);
  if (CDlgPaneMyMapInfo* pane = CDlgPaneMyMapInfo::GetInstance()) pane->UpdateLineRow(m_Object);
}

// Common end of the marker and bulk requests. A code other than 0 leaves the dialog open for
// another try; 0 publishes an edited object, stores the picture and closes.
void CDlgMarkerPoint::OnRequestResult(int id, int code) {
  if (code != 0) {
    // A refused request is over; the user may correct and send again.
    ReleaseRequests();
    ShowTip(GetErrorMessage(code));
    EnableInputs(TRUE);
    return;
  }
  if (m_bEdit) {
    if (m_nMode == MODE_LINE) {
      ApplyEditedLine();
    } else if (CDlgPaneMyMapInfo* pane = CDlgPaneMyMapInfo::GetInstance()) {
      pane->UpdateObject(m_Object);
    }
  }
  // An id of 0 carries no new number, so the object keeps its own. This has to precede
  // StorePicture, which builds the file path from nId.
  if (id != 0) m_Object.Info.nId = id;
  StorePicture();
  Finish(m_bEdit ? 69115 : 10030);
}

void CDlgMarkerPoint::StorePicture() {
  const CString target = GetMarkerPicturePath(m_Object.Info.nId);
  if (::GetFileAttributesW(target) != INVALID_FILE_ATTRIBUTES) ::DeleteFileW(target);
  if (!m_strPicture.IsEmpty()) ::CopyFileW(m_strPicture, target, FALSE);
}

void CDlgMarkerPoint::Finish(int textId) {
  // Handles are cleared before the tip appears, so a reply handled while it is open finds no
  // pending request and cannot finish the dialog twice.
  ReleaseRequests();
  ShowTip(LangText(textId));
  EnableInputs(TRUE);
  EndDialog(IDOK);
}

void CDlgMarkerPoint::ReleaseRequests() {
  if (m_hMarkerRequest != nullptr) WIROX_MCReleaseHandle(m_hMarkerRequest);
  if (m_hBulkRequest != nullptr) WIROX_CMDReleaseHandle(m_hBulkRequest);
  if (m_hLineRequest != nullptr) WIROX_CMDReleaseHandle(m_hLineRequest);
  // Clearing the handles makes repeated calls harmless: Cancel, OnDestroy and the destructor can
  // follow one another without releasing a handle twice.
  m_hMarkerRequest = m_hBulkRequest = m_hLineRequest = nullptr;
}

void CDlgMarkerPoint::OnCancel() {
  ReleaseRequests();
  CDlgPopupBase::OnCancel();
}

void CDlgMarkerPoint::OnDestroy() {
  ReleaseRequests();
  CDlgPopupBase::OnDestroy();
}

// The three references are both input and output; they change when the editor ends with OK and
// keep their values otherwise.
INT_PTR CDlgMarkerPoint::RunPointEditor(CString& longitudes, CString& latitudes, int& radius) {
  CDlgUpdateMarker editor(this);
  editor.m_strLongitudes = longitudes;
  editor.m_strLatitudes = latitudes;
  editor.m_nType = m_Object.Info.nType;
  editor.m_nRadius = radius;
  const INT_PTR result = editor.DoModal();
  if (result == IDOK) {
    longitudes = editor.m_strLongitudes;
    latitudes = editor.m_strLatitudes;
    radius = editor.m_nRadius;
  }
  return result;
}

void CDlgMarkerPoint::OnEditPoints() {
  CStringA longitudesA, latitudesA;
  AreaPointsToText(m_Object, longitudesA, latitudesA);
  CString longitudes(longitudesA), latitudes(latitudesA);
  int radius = CircleRadiusOf(m_Object);
  if (RunPointEditor(longitudes, latitudes, radius) != IDOK) return;
  // Fetches what the user has typed so far, because Initialise ends by writing the members back
  // and would otherwise put old text over it. The radius from the editor is applied afterwards and
  // so replaces the typed one.
  UpdateData(TRUE);
  m_Object.SetPoints(CStringA(longitudes), CStringA(latitudes));
  if (m_Object.Info.nType == MAP_OBJ_CIRCLE) SetCircleRadius(radius);
  m_bCategoriesFilled = TRUE;
  Initialise();
}

void CDlgMarkerPoint::OnChoosePicture() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_READONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                     L" (*.jpg;)|*.jpg||", this);
  // Just remembers the path. The file is copied by StorePicture once the server has accepted the
  // object and its id is known.
  if (dialog.DoModal() == IDOK) m_strPicture = dialog.GetPathName();
}

/*
 * Files a captured picture in a folder for its vehicle and day, shows it, and lets the user browse
 * to it, describe it and print it. SetCapturePath must come before SaveCapture, which files the
 * picture and passes the new path to ShowSnapshot. IsOpenDbMenu splits the work: when off, the
 * capture is moved and may become a JPEG; when on, it is copied, and the filed copy carries a
 * description among its pixel bytes. m_strCurrentPath, m_PictureBytes and m_pImage belong to the
 * picture on show, and RecalcPictureRect has to follow a change of image or display mode.
 */
#include "DlgSnapshot.h"

#include <afxcmn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "ConfigSelvoINI.h"
#include "DlgDBPicDesc.h"
#include "DlgPaneEvent.h"
#include "ImgBase.h"
#include "Language.h"
#include "LogUtility.h"
#include "PrintWnd.h"
#include "ShellOpen.h"
#include "TextHelpers.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "WaitCursor.h"

IMPLEMENT_DYNAMIC(CDlgSnapshot, CDlgPopupBase)

BEGIN_MESSAGE_MAP(CDlgSnapshot, CDlgPopupBase)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_RBUTTONDOWN()
ON_BN_CLICKED(CDlgSnapshot::IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(CDlgSnapshot::IDC_PRINT, OnPrint)
ON_BN_CLICKED(CDlgSnapshot::IDC_PRINT_NOTES, OnPrintNotes)
ON_BN_CLICKED(CDlgSnapshot::IDC_CTRL_BUTTONS, OnCtrlButtons)
ON_BN_CLICKED(CDlgSnapshot::IDC_NEXT, OnNext)
ON_BN_CLICKED(CDlgSnapshot::IDC_PREVIOUS, OnPrevious)
ON_BN_CLICKED(CDlgSnapshot::IDC_EDIT_DESC, OnEditDescription)
ON_COMMAND(CDlgSnapshot::ID_DISPLAY_FILL, OnDisplayFill)
ON_COMMAND(CDlgSnapshot::ID_DISPLAY_ORIGINAL, OnDisplayOriginal)
ON_MESSAGE(WM_SNAPSHOT_DESC_CHANGED, OnDescriptionChanged)
END_MESSAGE_MAP()

namespace {

constexpr int kContextMenu = 135;
constexpr COLORREF kPictureBack = RGB(32, 36, 42);

// A file name part that Windows would refuse, or that would reach another folder.
bool IsFileNamePart(const CString& part) {
  // True means the part can be used in a name. An empty part fails too, since it would leave a gap
  // in the folder or file name.
  if (part.IsEmpty()) return false;
  for (int i = 0; i < part.GetLength(); ++i) {
    const wchar_t c = part[i];
    // The test for codes below 32 also catches a zero character, which wcschr would otherwise
    // match against the end of its list.
    if (c < 32 || wcschr(L"<>:\"/\\|?*", c) != nullptr) return false;
  }
  return true;
}

// The caller must make sure that four bytes exist at this position. memcpy avoids an unaligned
// read, as the bitmap header fields sit at offsets 2 and 10; the byte order is that of the
// little-endian machines Windows runs on.
uint32_t ReadLe32(const std::vector<BYTE>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof(value));
  return value;
}

void DrawTextLine(CDC* pDC, int x, int y, const CString& text) { pDC->TextOut(x, y, text); }

}  // namespace

CDlgSnapshot::CDlgSnapshot(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

CDlgSnapshot::~CDlgSnapshot() {
  // Covers a dialog whose window was never destroyed through OnDestroy, which otherwise releases
  // the image first and sets the pointer to null.
  ReleaseImage(m_pImage);
  delete m_pPrintWnd;
}

void CDlgSnapshot::SetCapturePath(const wchar_t* path) {
  // The zeroed buffer guarantees a terminator, because wcsncpy adds none when it fills its limit.
  // A path longer than 259 characters is cut, and null gives an empty path.
  wchar_t copy[MAX_PATH] = {};
  if (path != nullptr) wcsncpy(copy, path, MAX_PATH - 1);
  m_strCapturePath = copy;
}

int CDlgSnapshot::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDlgPopupBase::OnCreate(lpCreateStruct) == -1) return -1;
  // WM_CREATE arrives before OnInitDialog, so the image and both arrow buttons already exist when
  // the rest of the dialog is set up.
  m_pImage = CreateImage(IMAGE_KIND_GDIPLUS);
  const struct {
    CButtonST* button;
    UINT id;
    int iconOver, icon;
  } buttons[] = {{&m_btnNext, IDC_NEXT, IDI_NEXT_OVER, IDI_NEXT}, {&m_btnPrevious, IDC_PREVIOUS, IDI_PREVIOUS_OVER, IDI_PREVIOUS}};
  for (const auto& entry : buttons) {
    // Created without WS_VISIBLE: the buttons stay hidden until OnInitDialog applies the stored
    // setting through ShowCtrlButtons.
    entry.button->Create(L"", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, kButtonSide, kButtonSide), this, entry.id);
    entry.button->SetIcon(entry.iconOver, entry.icon);
  }
  return 0;
}

BOOL CDlgSnapshot::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(84600));
  const struct {
    UINT id;
    int text;
  } texts[] = {{IDC_BROWSE, 39010}, {IDC_PRINT, 65004}, {IDC_PRINT_NOTES, 84604}, {IDC_CTRL_BUTTONS, 69602},
               {IDC_EDIT_DESC, 10035}, {IDC_DESC_LABEL, 69406}};
  for (const auto& text : texts) SetDlgItemText(text.id, LangText(text.text));
  m_btnBrowse.SubclassDlgItem(IDC_BROWSE, this);
  m_btnPrint.SubclassDlgItem(IDC_PRINT, this);
  m_btnEditDesc.SubclassDlgItem(IDC_EDIT_DESC, this);
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // Descriptions are stored only in the copies filed while this option is on, so without it their
  // controls are hidden.
  if (!config->IsOpenDbMenu()) {
    for (UINT id : {IDC_DESC_LABEL, IDC_DESC, IDC_EDIT_DESC}) {
      if (CWnd* item = GetDlgItem(id)) item->ShowWindow(SW_HIDE);
    }
  }
  const int ctrlButtons = config->GetSnapshotCtrlBtn();
  ShowCtrlButtons(ctrlButtons != 0);
  CheckDlgButton(IDC_CTRL_BUTTONS, ctrlButtons != 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_PRINT_NOTES, config->GetPrintNotes() != 0 ? BST_CHECKED : BST_UNCHECKED);
  m_pPrintWnd = new CPrintWnd(this);
  m_pPrintWnd->Create(this, IDC_PRINT_WND);
  RecalcPictureRect();
  // Replaces the general title set above with the vehicle and channel, provided the vehicle is
  // found.
  UpdateInfo();
  return TRUE;
}

void CDlgSnapshot::OnDestroy() {
  // Empty bytes also make a late OnDescriptionChanged return before it touches the file.
  m_PictureBytes.clear();
  ReleaseImage(m_pImage);
  // Must be null from here on, or the destructor would release the same image a second time. The
  // print window object itself is deleted there; only its window goes now.
  m_pImage = nullptr;
  if (m_pPrintWnd != nullptr && m_pPrintWnd->GetSafeHwnd()) m_pPrintWnd->DestroyWindow();
  CDlgPopupBase::OnDestroy();
}

void CDlgSnapshot::OnSizeClient(UINT, int, int) {
  const int y = m_rcArea.top + (m_rcArea.Height() - kButtonSide) / 2;
  // Sizing can happen before the buttons have been created, hence the handle checks. Both buttons
  // are centred vertically on the picture area.
  if (m_btnNext.GetSafeHwnd()) m_btnNext.MoveWindow(30, y, kButtonSide, kButtonSide);
  if (m_btnPrevious.GetSafeHwnd()) {
    m_btnPrevious.MoveWindow(m_rcArea.right - m_rcArea.left - 94, y, kButtonSide, kButtonSide);
  }
}

void CDlgSnapshot::ShowCtrlButtons(BOOL show) {
  for (CButtonST* button : {&m_btnNext, &m_btnPrevious}) {
    if (button->GetSafeHwnd()) button->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}

// ---- Filing and showing -----------------------------------------------------------------------

CString CDlgSnapshot::MakeFiledPath(const CString& root, const CString& vehicle, const CString& idno,
                                    const CString& channel, const SYSTEMTIME& time) {
  // The names become parts of the path, so one bad character rejects the whole path. The empty
  // result tells SaveCapture to stop before it creates a folder.
  if (!IsFileNamePart(vehicle) || !IsFileNamePart(idno) || !IsFileNamePart(channel)) return CString();
  CString folder;
  folder.Format(L"%s%s(%s)\\%04d-%02d-%02d", root.GetString(), vehicle.GetString(), idno.GetString(), time.wYear,
                time.wMonth, time.wDay);
  CString name;
  // Zero padding makes the names of one channel sort by time: CH1 at 9:07:02 ends in -090702. The
  // resolution is one second, so two captures of a channel within the same second get the same
  // name.
  name.Format(L"%s-%04d%02d%02d-%02d%02d%02d", channel.GetString(), time.wYear, time.wMonth, time.wDay, time.wHour,
              time.wMinute, time.wSecond);
  CString path;
  path.Format(L"%s\\%s.BMP", folder.GetString(), name.GetString());
  return path;
}

BOOL CDlgSnapshot::SaveCapture() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_nDevId);
  if (vehicle == nullptr) return FALSE;
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const CString target = MakeFiledPath(config->GetImgPath(), vehicle->GetName(), vehicle->GetMainDevIdnoText(),
                                       vehicle->GetChannelName(m_nChannel), now);
  if (target.IsEmpty()) return FALSE;
  // The folder has to exist first, since neither MoveFileEx nor CopyFile creates one.
  CreateDirectoryTree(target.Left(target.ReverseFind(L'\\')));
  BOOL filed = FALSE;
  if (!config->IsOpenDbMenu()) {
    // The capture is not needed afterwards in this mode. COPY_ALLOWED lets the move cross to
    // another drive, and without a replace flag it fails if the target already exists.
    filed = MoveFileEx(m_strCapturePath, target, MOVEFILE_COPY_ALLOWED);
  } else {
    filed = CopyFile(m_strCapturePath, target, FALSE);
    // The original capture stays on disk and is remembered under its filed path, because
    // ShowSnapshot draws it in place of the filed copy, whose bytes are altered to hold the
    // description.
    if (filed) m_CaptureMap.emplace(target, m_strCapturePath);
  }
  if (!filed) return FALSE;
  ShowSnapshot(target);
  return TRUE;
}

CString CDlgSnapshot::MakeJpegPath(const CString& path) {
  CString jpeg = path;
  // Any other spelling of the extension leaves the path unchanged, which ShowSnapshot takes as a
  // sign not to convert.
  for (const wchar_t* extension : {L".bmp", L".Bmp", L".BMP"}) jpeg.Replace(extension, L".jpg");
  return jpeg;
}

void CDlgSnapshot::ShowSnapshot(const wchar_t* path) {
  const CString picture = path != nullptr ? path : L"";
  m_strCurrentPath = picture;
  if (!CConfigSelvoINI::GetInstance()->IsOpenDbMenu()) {
    if (m_pImage != nullptr) m_pImage->LoadFromFile(picture);
    const CString jpeg = MakeJpegPath(picture);
    // Without the jpeg != picture test, a path that was not renamed would be saved onto itself and
    // then deleted below. The bitmap is deleted only after the JPEG was saved; if saving fails, it
    // remains the current picture.
    if (CConfigSelvoINI::GetInstance()->GetSnapshotPictureFormat() == 1 && jpeg != picture && m_pImage != nullptr &&
        m_pImage->IsValid() && m_pImage->SaveAsJpeg(jpeg)) {
      m_strCurrentPath = jpeg;
      m_pImage->LoadFromFile(jpeg);
      DeleteFile(picture);
    }
  } else {
    // Works on m_strCurrentPath, so that must already hold the new path.
    LoadPictureBytes();
    // A picture filed before this viewer existed, or fetched from the
    // server, has no capture of its own: it is shown itself.
    const auto capture = m_CaptureMap.find(picture);
    if (m_pImage != nullptr) m_pImage->LoadFromFile(capture != m_CaptureMap.end() ? capture->second : picture);
  }
  RecalcPictureRect();
}

// Reads the whole filed picture into m_PictureBytes, sets an empty description in it and writes it
// back. If the file can't be opened or a read fails, the bytes stay empty, and
// OnDescriptionChanged then writes nothing.
void CDlgSnapshot::LoadPictureBytes() {
  m_PictureBytes.clear();
  FILE* file = _wfopen(m_strCurrentPath, L"rb");
  if (file == nullptr) return;
  std::vector<BYTE> bytes;
  BYTE block[65536];
  size_t read = 0;
  while ((read = fread(block, 1, sizeof(block), file)) > 0) bytes.insert(bytes.end(), block, block + read);
  const bool whole = ferror(file) == 0;
  fclose(file);
  if (!whole) return;
  m_PictureBytes = std::move(bytes);
  EmbedDescription(m_PictureBytes, CStringA());
  // Mode r+b overwrites in place, where wb would first cut the file to nothing. The size is
  // unchanged, as EmbedDescription never adds bytes.
  file = _wfopen(m_strCurrentPath, L"r+b");
  if (file == nullptr) return;
  fwrite(m_PictureBytes.data(), 1, m_PictureBytes.size(), file);
  fclose(file);
}

// Hides the text in every fourth byte of the bitmap's pixel data, starting at the fourth, and ends
// it with a zero. In a 32-bit bitmap that byte is not one of the blue, green and red values. With
// pixel data at offset 54, "AB" puts A at 57, B at 61 and the zero at 65.
void CDlgSnapshot::EmbedDescription(std::vector<BYTE>& bytes, const CStringA& text) {
  // The header fields read next, file size at 2 and pixel offset at 10, end at byte 14.
  if (bytes.size() < 14) return;
  const uint64_t offset = ReadLe32(bytes, 10);
  // The smaller of the stated and the real size is the limit, so a wrong header can't cause a
  // write past the buffer. Text that does not fit is cut.
  const uint64_t end = std::min<uint64_t>(ReadLe32(bytes, 2), bytes.size());
  const int length = text.GetLength();
  for (int i = 0; i <= length; ++i) {
    const uint64_t at = offset + 3 + 4 * static_cast<uint64_t>(i);
    if (at >= end) return;
    bytes[static_cast<size_t>(at)] = i < length ? static_cast<BYTE>(text[i]) : 0;
  }
}

// Returns the largest centred rectangle with the picture's proportions. A 200 by 100 picture in a
// 400 by 400 area has ratio 2 against 1, so the band is 400 / 2 = 200 high and runs from 100 to
// 300. A picture narrower than the area gets its bars left and right instead.
CRect CDlgSnapshot::FitPicture(const CRect& area, UINT width, UINT height) {
  // Also keeps the two divisions below from dividing by zero.
  if (width == 0 || height == 0 || area.IsRectEmpty()) return area;
  const double picture = static_cast<double>(width) / height;
  const double room = static_cast<double>(area.Width()) / area.Height();
  CRect rect = area;
  if (picture > room) {
    const int band = static_cast<int>(area.Width() / picture);
    rect.top = area.top + (area.Height() - band) / 2;
    rect.bottom = rect.top + band;
  } else {
    const int band = static_cast<int>(area.Height() * picture);
    rect.left = area.left + (area.Width() - band) / 2;
    rect.right = rect.left + band;
  }
  return rect;
}

void CDlgSnapshot::RecalcPictureRect() {
  m_rcPicture = m_rcArea;
  // Despite its name, this mode keeps the proportions, not the pixel size. The other mode
  // stretches the picture over the whole area.
  if (m_nDisplayMode == DISPLAY_ORIGINAL && m_pImage != nullptr && m_pImage->IsValid()) {
    m_rcPicture = FitPicture(m_rcArea, m_pImage->GetWidth(), m_pImage->GetHeight());
  }
  if (GetSafeHwnd()) {
    CRect client;
    GetClientRect(&client);
    // No background erase is requested, because DrawClient fills the area itself and an erase
    // would only add flicker.
    InvalidateRect(CRect(client.left, client.top, client.right, m_rcArea.bottom), FALSE);
  }
}

void CDlgSnapshot::DrawClient(CDC* pDC) {
  pDC->FillSolidRect(&m_rcArea, kPictureBack);
  if (m_pImage != nullptr && m_pImage->IsValid()) m_pImage->DrawStretch(pDC->GetSafeHdc(), m_rcPicture);
  for (CButtonST* button : {&m_btnNext, &m_btnPrevious}) {
    // The buttons lie over the picture area, so they are repainted after it.
    if (button->GetSafeHwnd() && button->IsWindowVisible()) button->Invalidate(FALSE);
  }
}

void CDlgSnapshot::UpdateInfo() {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_nDevId);
  // An unknown vehicle or negative channel leaves the earlier notes and title in place.
  if (vehicle == nullptr || m_nChannel < 0) return;
  const CString name = vehicle->GetName();
  const CString channel = vehicle->GetChannelName(m_nChannel);
  m_strNotes.Format(L"%s:%s\r\n%s:%s\r\n%s:%s\r\n", LangText(1001).GetString(), name.GetString(),
                    LangText(61004).GetString(), vehicle->GetMainDevIdnoText().GetString(),
                    LangText(10004).GetString(), channel.GetString());
  if (GetSafeHwnd()) SetDlgItemText(IDC_NOTES, m_strNotes);
  CString title;
  if (!m_strTitleSuffix.IsEmpty()) {
    title.Format(L"%s-%s [%s]", name.GetString(), channel.GetString(), m_strTitleSuffix.GetString());
  } else {
    title.Format(L"%s-%s", name.GetString(), channel.GetString());
  }
  if (GetSafeHwnd() == nullptr) return;
  SetWindowText(title);
}

// ---- Commands ----------------------------------------------------------------------------------

void CDlgSnapshot::OnBrowse() {
  if (!m_strCurrentPath.IsEmpty()) {
    // The select switch opens the folder with the file highlighted; with no current picture, the
    // image root is opened instead.
    const CString parameters = L" /select," + m_strCurrentPath;
    ShellOpenOrTell(GetSafeHwnd(), L"open", L"Explorer.exe", parameters, SW_SHOWDEFAULT);
  } else {
    ShellOpenOrTell(GetSafeHwnd(), L"open", L"Explorer.exe", CConfigSelvoINI::GetInstance()->GetImgPath(),
                    SW_SHOWDEFAULT);
  }
}

void CDlgSnapshot::OnPrintNotes() {
  CConfigSelvoINI::GetInstance()->SetPrintNotes(IsDlgButtonChecked(IDC_PRINT_NOTES) == BST_CHECKED ? 1 : 0);
}

void CDlgSnapshot::OnCtrlButtons() {
  const BOOL show = IsDlgButtonChecked(IDC_CTRL_BUTTONS) == BST_CHECKED;
  ShowCtrlButtons(show);
  CConfigSelvoINI::GetInstance()->SetSnapshotCtrlBtn(show ? 1 : 0);
}

void CDlgSnapshot::SelectSnapshotRow(int step) {
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  if (events == nullptr) return;
  CXListCtrl& list = events->GetList(CDlgPaneEvent::LIST_SNAPSHOT);
  if (!list.GetSafeHwnd()) return;
  // GetSelectionMark gives -1 when no row is marked, so Next then asks for row 0.
  events->SelectSnapshotAt(list.GetSelectionMark() + step);
}

void CDlgSnapshot::OnNext() { SelectSnapshotRow(1); }
void CDlgSnapshot::OnPrevious() { SelectSnapshotRow(-1); }

void CDlgSnapshot::SetDisplayMode(int mode) {
  if (m_nDisplayMode != mode) m_nDisplayMode = mode;
  RecalcPictureRect();
}

void CDlgSnapshot::OnDisplayFill() { SetDisplayMode(DISPLAY_FILL); }
void CDlgSnapshot::OnDisplayOriginal() { SetDisplayMode(DISPLAY_ORIGINAL); }

void CDlgSnapshot::OnRButtonDown(UINT nFlags, CPoint point) {
  if (!m_rcPicture.PtInRect(point)) {
    CDlgPopupBase::OnRButtonDown(nFlags, point);
    return;
  }
  CMenu menu;
  if (!menu.LoadMenu(kContextMenu)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (popup == nullptr) return;
  while (popup->GetMenuItemCount() > 0) popup->DeleteMenu(0, MF_BYPOSITION);
  popup->AppendMenu(MF_STRING | (m_nDisplayMode == DISPLAY_FILL ? MF_CHECKED : 0), ID_DISPLAY_FILL, LangText(39503));
  popup->AppendMenu(MF_STRING | (m_nDisplayMode == DISPLAY_ORIGINAL ? MF_CHECKED : 0), ID_DISPLAY_ORIGINAL,
                    LangText(39527));
  // The click arrives in client coordinates, but TrackPopupMenu expects screen coordinates.
  ClientToScreen(&point);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

// ---- Description -------------------------------------------------------------------------------

void CDlgSnapshot::OnEditDescription() {
  CString description;
  GetDlgItemText(IDC_DESC, description);
  CDlgDBPicDesc editor(description, this);
  // No result is read back here; a new text is taken over only through OnDescriptionChanged.
  editor.DoModal();
}

LRESULT CDlgSnapshot::OnDescriptionChanged(WPARAM, LPARAM lParam) {
  // lParam must point to a terminated wide string that stays valid during the call; null clears
  // the description.
  const CString description = lParam != 0 ? reinterpret_cast<const wchar_t*>(lParam) : L"";
  SetDlgItemText(IDC_DESC, description);
  if (m_PictureBytes.empty()) return 0;
  EmbedDescription(m_PictureBytes, CStringWToA(description));
  FILE* file = _wfopen(m_strCurrentPath, L"r+b");
  if (file == nullptr) return 0;
  fseek(file, 0, SEEK_END);
  const long size = ftell(file);
  fseek(file, 0, SEEK_SET);
  // Writes no more than the file's present size, so the file never grows. The test for size > 0
  // also catches the -1 of a failed ftell, which would turn into a huge count.
  if (size > 0) fwrite(m_PictureBytes.data(), 1, std::min<size_t>(static_cast<size_t>(size), m_PictureBytes.size()), file);
  fclose(file);
  return 0;
}

// ---- Printing ----------------------------------------------------------------------------------

void CDlgSnapshot::OnPrint() {
  // The lines are gathered before PrintPicture, since DrawPrintPage prints from m_NoteLines. An
  // edit control counts wrapped lines separately, so the print breaks where the screen does.
  m_NoteLines.clear();
  if (CWnd* notes = GetDlgItem(IDC_NOTES)) {
    const int count = static_cast<int>(notes->SendMessage(EM_GETLINECOUNT));
    for (int line = 0; line < count; ++line) {
      wchar_t text[kMaxNoteChars + 1] = {};
      const WORD capacity = kMaxNoteChars;
      // EM_GETLINE expects the buffer's capacity in its first word and adds no terminator, hence
      // the extra character and the zero set at the returned length.
      std::memcpy(text, &capacity, sizeof(capacity));
      const LRESULT length = notes->SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text));
      text[std::clamp<LRESULT>(length, 0, kMaxNoteChars)] = L'\0';
      m_NoteLines.emplace_back(text);
    }
  }
  CWaitCursor wait;
  if (m_pPrintWnd != nullptr) m_pPrintWnd->PrintPicture();
}

// Font heights follow the printer's resolution: 100 units on a 600-DPI
// printer, whose screen ratio is 6.25.
void CDlgSnapshot::DrawPrintPage(CDC* pDC, const CRect& page, double sx, double sy) {
  UpdateData(TRUE);
  GetDlgItemText(IDC_NOTES, m_strNotes);
  // At a ratio of 6.25 the margin is 487 units, the gap 62, and the title starts 375 below the
  // page top.
  const int margin = static_cast<int>(78 * sx);
  const int gap = static_cast<int>(10 * sy);
  const int fontHeight = static_cast<int>(16 * sy);
  int y = page.top + static_cast<int>(60 * sy);
  CFont font;
  font.CreateFont(fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
  CFont* previous = pDC->SelectObject(&font);
  pDC->SetBkMode(TRANSPARENT);
  const CString title = LangText(84600);
  const CSize extent = pDC->GetTextExtent(title);
  DrawTextLine(pDC, page.left + page.Width() / 2 - extent.cx / 2, y, title);
  y += extent.cy;
  const int top = y + 2 * gap;
  const int left = page.left + margin;
  const int right = page.right - margin;
  // At least 1, as an empty picture area would otherwise divide by zero below. The printed height
  // keeps the on-screen shape: 400 by 300 printed 4000 wide becomes 3000 high.
  const int width = std::max(1, m_rcPicture.Width());
  const int bottom = top + m_rcPicture.Height() * (right - left) / width;
  const int shift = page.Width() / 40;
  if (m_pImage != nullptr && m_pImage->IsValid()) {
    // Text is placed in page units, but this rectangle is scaled back by the ratio for
    // DrawStretch: at 6.25, an edge at 625 becomes 100.
    const RECT target{static_cast<int>((left + shift) / sx), static_cast<int>(top / sy),
                      static_cast<int>((right + shift) / sx), static_cast<int>(bottom / sy)};
    m_pImage->DrawStretch(pDC->GetSafeHdc(), target);
  }
  if (IsDlgButtonChecked(IDC_PRINT_NOTES) == BST_CHECKED) {
    const int x = shift + margin;
    int line = bottom + gap;
    for (const CString& note : m_NoteLines) {
      DrawTextLine(pDC, x, line, note);
      line += static_cast<int>(24 * sy);
    }
  }
  // The font must be deselected before its destructor runs, because GDI does not delete an object
  // still selected into a device context.
  pDC->SelectObject(previous);
}

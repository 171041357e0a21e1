/*
 * Steps through the pictures of a list control and downloads those that aren't complete on disk
 * yet. The buttons work out an index and pass it to ShowEntry, which shows the local file or
 * starts a CDownFile. That download reports back by window message to OnDownMsg, which frees it
 * and shows the result. One download runs at a time, with the buttons disabled meanwhile. The
 * list's item data must point to RecFileInfo records that stay valid while the preview uses them.
 */
#include "DlgPicPreview.h"

#include <shellapi.h>

#include <algorithm>

#include "ConfigSelvoINI.h"
#include "DownFile.h"
#include "Language.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "ShellOpen.h"
#include "TextHelpers.h"
#include "strell.h"

namespace {

// Accepts both kinds of slash: in /mnt/rec/a.jpg the last one is at 8, so the name starts at 9 and
// is a.jpg. With no slash both searches give -1 and the whole name is kept.
CString BaseNameOf(const char* name) {
  const CString path = Utf8ToCString(name);
  const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return path.Mid(slash + 1);
}

bool HasWholeFile(const CString& path, int expectedSize) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
  const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  // A file at least as large as expected counts as whole. A negative expected size is taken as 0,
  // so that any existing file passes.
  return size >= static_cast<unsigned long long>(std::max(expectedSize, 0));
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgPicPreview, CDlgPopupText)
ON_BN_CLICKED(CDlgPicPreview::IDC_PREV, ShowPrevious)
ON_BN_CLICKED(CDlgPicPreview::IDC_NEXT, ShowNext)
ON_BN_CLICKED(CDlgPicPreview::IDC_GOTO, GoTo)
ON_BN_CLICKED(CDlgPicPreview::IDC_BROWSE, Browse)
ON_WM_DESTROY()
ON_MESSAGE(WM_PIC_PREVIEW_DOWN, OnDownMsg)
END_MESSAGE_MAP()

CDlgPicPreview::CDlgPicPreview(CWnd* pParent) : CDlgPopupText(IDD, pParent) { RegisterProgramResources(); }

CDlgPicPreview::~CDlgPicPreview() { StopDownload(); }

void CDlgPicPreview::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupText::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PICTURE, m_Picture);
  DDX_Control(pDX, IDC_PREV, m_btnPrev);
  DDX_Control(pDX, IDC_NEXT, m_btnNext);
  DDX_Control(pDX, IDC_BROWSE, m_btnBrowse);
  DDX_Control(pDX, IDC_GOTO, m_btnGoTo);
}

BOOL CDlgPicPreview::OnInitDialog() {
  CDlgPopupText::OnInitDialog();
  SetWindowTextW(LangText(39761));
  // Texts and buttons are paired by position, so both arrays must keep the same order.
  const int texts[] = {39762, 39763, 39764, 39765};
  CCxTextButton* buttons[] = {&m_btnPrev, &m_btnNext, &m_btnBrowse, &m_btnGoTo};
  for (int i = 0; i < 4; ++i) {
    buttons[i]->SetImages();
    buttons[i]->SetWindowTextW(LangText(texts[i]));
  }
  m_strLoadingFile = CPathManager::GetInstance()->GetThemeFolder() + L"Loading.jpg";
  return TRUE;
}

CString CDlgPicPreview::LocalFileOf(const RecFileInfo& file) {
  // Folder and name are joined without a separator, so the configured folder has to end in one.
  return CConfigSelvoINI::GetInstance()->GetDownPath() + BaseNameOf(file.name);
}

int CDlgPicPreview::Count() const { return m_pList != nullptr ? m_pList->GetItemCount() : 0; }

// Gives null for an index outside the list or when there is no list, and callers rely on that
// check. The record is borrowed from the list and must not be freed.
const RecFileInfo* CDlgPicPreview::FileAt(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return reinterpret_cast<const RecFileInfo*>(m_pList->GetItemData(index));
}

void CDlgPicPreview::ShowEntry(int index) {
  const RecFileInfo* file = FileAt(index);
  // Requests during a download are dropped, so m_nCurrent still names the entry being loaded when
  // OnDownMsg looks it up.
  if (file == nullptr || IsDownloading()) return;
  // Must come before ShowTitle, which reads the list columns of m_nCurrent.
  m_nCurrent = index;
  ShowTitle(*file);
  CString position;
  position.Format(L"%d/%d", index + 1, Count());
  SetDlgItemTextW(IDC_POSITION, position);
  const CString local = LocalFileOf(*file);
  if (HasWholeFile(local, file->fileSize)) {
    ShowPicture(local);
    return;
  }
  EnableButtons(FALSE);
  ShowPicture(m_strLoadingFile);
  m_pDown = std::make_unique<CDownFile>(STRELL_FILE_PICTURE);
  // The target window is set before the start, so the download knows where to report from its
  // first message on.
  m_pDown->SetNotify(GetSafeHwnd(), WM_PIC_PREVIEW_DOWN);
  if (!m_pDown->StartDownFile(file, local)) {
    m_pDown.reset();
    EnableButtons(TRUE);
  }
}

void CDlgPicPreview::ShowTitle(const RecFileInfo& file) {
  // The start is given in seconds of the day: 3725 shows as 01:02:05, from 3725 / 3600 = 1, 62 %
  // 60 = 2 and 3725 % 60 = 5. A negative value is shown as midnight.
  const int second = std::max(file.beginSecond, 0);
  CString title;
  title.Format(L"%s(%s)(%s) %04d-%02d-%02d %02d:%02d:%02d", m_pList->GetItemText(m_nCurrent, 0).GetString(),
               m_pList->GetItemText(m_nCurrent, 1).GetString(), m_pList->GetItemText(m_nCurrent, 2).GetString(),
               file.year, file.month, file.day, second / 3600, second / 60 % 60, second % 60);
  SetWindowTextW(title);
}

void CDlgPicPreview::ShowPicture(const CString& path) {
  m_strShownFile = path;
  m_Picture.LoadFromFile(path);
  m_Picture.Invalidate();
}

LRESULT CDlgPicPreview::OnDownMsg(WPARAM wParam, LPARAM lParam) {
  const int code = static_cast<int>(wParam);
  // A message of a download already stopped is stale.
  if (!m_pDown || (code != DOWN_DONE && code != DOWN_FAILED)) return 0;
  // Only a final code gets here. Freeing the download first lets the next ShowEntry start another
  // one.
  StopDownload();
  EnableButtons(TRUE);
  const RecFileInfo* file = FileAt(m_nCurrent);
  if (file == nullptr) return 0;
  // A failure with the reason that the file is already there is treated as success, since the
  // picture can be shown all the same.
  if (code == DOWN_DONE || static_cast<int>(lParam) == kReasonAlreadyThere) {
    ShowPicture(LocalFileOf(*file));
    return 0;
  }
  CString reason;
  reason.Format(L"%s%d", LangText(27045).GetString(), static_cast<int>(lParam));
  ShowMsgTip(reason, L"", 0);
  return 0;
}

void CDlgPicPreview::ShowPrevious() {
  // Adding the count keeps the index from going negative: from entry 0 of 5, (0 - 1 + 5) % 5 is 4.
  // Without it the result would be -1, which FileAt rejects.
  if (Count() > 0) ShowEntry((m_nCurrent - 1 + Count()) % Count());
}

void CDlgPicPreview::ShowNext() {
  // Wraps from the last entry to the first: (4 + 1) % 5 is 0.
  if (Count() > 0) ShowEntry((m_nCurrent + 1) % Count());
}

void CDlgPicPreview::GoTo() {
  const int number = static_cast<int>(GetDlgItemInt(IDC_NUMBER, nullptr, FALSE));
  // The number counts from 1. With 5 entries, 99 gives index 4, and 0 or unreadable input gives
  // index 0. The list must not be empty, as clamp needs its lower bound to be no greater than the
  // upper one.
  if (Count() > 0) ShowEntry(std::clamp(number, 1, Count()) - 1);
}

void CDlgPicPreview::Browse() {
  const RecFileInfo* file = FileAt(m_nCurrent);
  if (file == nullptr) return;
  // The /select switch opens the folder in Explorer with the file marked.
  const CString parameters = L" /select," + LocalFileOf(*file);
  ShellOpenOrTell(nullptr, L"open", L"explorer.exe", parameters, SW_SHOWNORMAL);
}

void CDlgPicPreview::EnableButtons(BOOL enable) {
  for (CCxTextButton* button : {&m_btnPrev, &m_btnNext, &m_btnBrowse, &m_btnGoTo}) button->EnableWindow(enable);
}

// Does nothing when no download is running, so it can be called repeatedly. The emptied pointer is
// also what makes OnDownMsg ignore messages still in the queue.
void CDlgPicPreview::StopDownload() {
  if (m_pDown) m_pDown->Stop();
  m_pDown.reset();
}

void CDlgPicPreview::OnDestroy() {
  // Stops the download while the window it reports to still exists.
  StopDownload();
  CDlgPopupText::OnDestroy();
}

// CDlgSnapshot: the snapshot viewer. A new capture is filed under the
// snapshot root by vehicle and day, stored as JPEG when configured, and
// shown; the viewer steps through the event pane's snapshot list, opens the
// folder, keeps a description inside a filed BMP (IS_OPEN_DB_MENU) and prints
// the picture with its notes. Made once by the main window, hidden; closing
// only hides it. UI thread only.
#pragma once

#include <afxwin.h>
#include <atlstr.h>

#include <map>
#include <vector>

#include "ButtonST.h"
#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CImgBase;
class CPrintWnd;

// Sent by the description editor to its parent: lParam the new description
// (wide text, alive during the call).
constexpr UINT WM_SNAPSHOT_DESC_CHANGED = 5120;

class CDlgSnapshot : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgSnapshot)
 public:
  enum { IDD = 176 };
  enum : UINT {
    IDC_NEXT = 1004,
    IDC_PREVIOUS = 1217,
    IDC_BROWSE = 1097,
    IDC_PRINT = 1052,
    IDC_NOTES = 1584,
    IDC_PRINT_NOTES = 1410,
    IDC_CTRL_BUTTONS = 1411,
    IDC_DESC_LABEL = 1640,
    IDC_DESC = 1639,
    IDC_EDIT_DESC = 1098,
    IDC_PRINT_WND = 200,
  };
  enum : UINT { ID_DISPLAY_FILL = 32910, ID_DISPLAY_ORIGINAL = 33262 };
  enum { DISPLAY_FILL = 0, DISPLAY_ORIGINAL = 3 };
  // The step buttons' icons, and theirs under the mouse.
  enum { IDI_NEXT = 385, IDI_PREVIOUS = 386, IDI_NEXT_OVER = 387, IDI_PREVIOUS_OVER = 388 };
  static constexpr int kButtonSide = 64;
  static constexpr int kMaxNoteChars = 259;

  explicit CDlgSnapshot(CWnd* pParent = nullptr);
  ~CDlgSnapshot() override;

  // What the callers set before SaveCapture, ShowSnapshot and UpdateInfo.
  void SetChannel(int devId, int channel) {
    m_nDevId = devId;
    m_nChannel = channel;
  }
  void SetCapturePath(const wchar_t* path);
  void SetTitleSuffix(const CString& suffix) { m_strTitleSuffix = suffix; }
  int GetDevId() const { return m_nDevId; }
  int GetChannel() const { return m_nChannel; }
  const CString& GetCurrentPath() const { return m_strCurrentPath; }

  // Files the capture under the vehicle's folder of today and shows it;
  // FALSE when it stays where it is.
  BOOL SaveCapture();
  void ShowSnapshot(const wchar_t* path);
  // The notes box and the title from the vehicle and channel.
  void UpdateInfo();
  void RecalcPictureRect();
  // The print page in printer units; `sx`, `sy` printer over screen DPI.
  void DrawPrintPage(CDC* pDC, const CRect& page, double sx, double sy);

  int GetDisplayMode() const { return m_nDisplayMode; }
  const CRect& GetPictureRect() const { return m_rcPicture; }
  CImgBase* GetImage() const { return m_pImage; }
  const std::vector<BYTE>& GetPictureBytes() const { return m_PictureBytes; }
  const std::vector<CString>& GetNoteLines() const { return m_NoteLines; }
  CPrintWnd* GetPrintWnd() const { return m_pPrintWnd; }

  // "<root><vehicle>(<IDNO>)\<yyyy-mm-dd>\<channel>-<yyyymmdd>-<hhmmss>.BMP";
  // empty when a name holds a character a file name may not hold.
  static CString MakeFiledPath(const CString& root, const CString& vehicle, const CString& idno,
                               const CString& channel, const SYSTEMTIME& time);
  // Every ".bmp", ".Bmp" and ".BMP" of the path becomes ".jpg".
  static CString MakeJpegPath(const CString& path);
  // Writes the text, then a 0, into the fourth byte of each pixel from the
  // BMP's pixel data on, never at or past its stated size or the bytes' end.
  static void EmbedDescription(std::vector<BYTE>& bytes, const CStringA& text);
  // The largest rectangle of the picture's proportions centred in `area`.
  static CRect FitPicture(const CRect& area, UINT width, UINT height);

 protected:
  BOOL OnInitDialog() override;
  void DrawClient(CDC* pDC) override;
  void OnSizeClient(UINT nType, int cx, int cy) override;
  void OnOK() override {}

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnBrowse();
  afx_msg void OnPrint();
  afx_msg void OnPrintNotes();
  afx_msg void OnCtrlButtons();
  afx_msg void OnNext();
  afx_msg void OnPrevious();
  afx_msg void OnEditDescription();
  afx_msg void OnDisplayFill();
  afx_msg void OnDisplayOriginal();
  afx_msg LRESULT OnDescriptionChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowCtrlButtons(BOOL show);
  void SetDisplayMode(int mode);
  void LoadPictureBytes();
  void SelectSnapshotRow(int step);

  int m_nDevId = -1;
  int m_nChannel = -1;
  CString m_strCapturePath;
  CString m_strCurrentPath;
  CString m_strTitleSuffix;
  CRect m_rcArea{10, 30, 480, 330};
  CRect m_rcPicture{10, 30, 480, 330};
  int m_nDisplayMode = DISPLAY_FILL;
  CImgBase* m_pImage = nullptr;
  CString m_strNotes;
  std::vector<CString> m_NoteLines;
  std::vector<BYTE> m_PictureBytes;
  std::map<CString, CString> m_CaptureMap;
  CPrintWnd* m_pPrintWnd = nullptr;
  CButtonST m_btnNext;
  CButtonST m_btnPrevious;
  CCxTextButton m_btnBrowse;
  CCxTextButton m_btnPrint;
  CCxTextButton m_btnEditDesc;
};

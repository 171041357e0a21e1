// Shows the pictures of a search's result list one at a time; a picture not
// yet in the download folder is fetched first.
#pragma once

#include <afxcmn.h>

#include <memory>

#include "CxTextButton.h"
#include "DlgPopupText.h"
#include "PicZoomCtrl.h"

class CDownFile;
struct RecFileInfo;

#define WM_PIC_PREVIEW_DOWN 1034

class CDlgPicPreview : public CDlgPopupText {
 public:
  enum { IDD = 191, IDC_PICTURE = 1119, IDC_PREV = 1216, IDC_NEXT = 1217, IDC_BROWSE = 1097 };
  enum { IDC_GOTO = 1004, IDC_NUMBER = 1000, IDC_POSITION = 1120 };
  enum { DOWN_FAILED = 1, DOWN_DONE = 3, kReasonAlreadyThere = 63 };

  explicit CDlgPicPreview(CWnd* pParent = nullptr);
  ~CDlgPicPreview() override;

  // Rows of `list` carry their picture's file record (RecFileInfo*) as item
  // data; column 0 names the vehicle and columns 1 and 2 describe the picture.
  void SetResultList(CListCtrl* list) { m_pList = list; }
  void ShowEntry(int index);
  int GetCurrent() const { return m_nCurrent; }
  const CString& GetShownFile() const { return m_strShownFile; }
  bool IsDownloading() const { return m_pDown != nullptr; }
  // Where a record's picture is kept in the download folder.
  static CString LocalFileOf(const RecFileInfo& file);

  void ShowPrevious();
  void ShowNext();
  void GoTo();
  void Browse();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}

  afx_msg void OnDestroy();
  afx_msg LRESULT OnDownMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  int Count() const;
  const RecFileInfo* FileAt(int index) const;
  void ShowTitle(const RecFileInfo& file);
  void ShowPicture(const CString& path);
  void EnableButtons(BOOL enable);
  void StopDownload();

  CListCtrl* m_pList = nullptr;
  int m_nCurrent = -1;
  CString m_strShownFile;
  CString m_strLoadingFile;
  std::unique_ptr<CDownFile> m_pDown;
  CPicZoomCtrl m_Picture;
  CCxTextButton m_btnPrev;
  CCxTextButton m_btnNext;
  CCxTextButton m_btnBrowse;
  CCxTextButton m_btnGoTo;
};

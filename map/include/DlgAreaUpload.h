// The area upload window: the ticked user map areas are written to
// "dev_areas.xml", uploaded once to the server, then the server sends the
// file to each ticked device in turn while the list shows each one's progress.
#pragma once

#include <afxcmn.h>

#include "CxTextButton.h"
#include "DlgDevDropBase.h"

struct _tagMyMapInfo;

// Posted by the library's callbacks: wParam the code (1 failed, 2 finished,
// 3 progress), lParam the failure code or the percentage.
#ifndef WM_UPLOAD_MSG
#define WM_UPLOAD_MSG 7424
#define WM_DEVICE_UPLOAD_MSG 7425
#endif

class CDlgAreaUpload : public CDlgDevDropBase {
 public:
  enum {
    IDD = 460,
    IDC_AREA_LIST = 1257,
    IDC_DEVICE_LIST = 1586,
    IDC_INVERT_AREAS = 1004,
    IDC_INVERT_DEVICES = 1005,
    IDC_WRITE_FILE = 1014,
    IDC_SHOW_FILE = 1015,
    IDC_STATUS = 1163
  };
  enum { COL_NAME, COL_CATEGORY, COL_TEXT, COL_KEY, COL_STATUS };
  enum { DEV_COL_VEHICLE, DEV_COL_KIND, DEV_COL_PROGRESS, DEV_COL_STATE, DEV_COL_DONE };

  explicit CDlgAreaUpload(CWnd* pParent = nullptr);
  ~CDlgAreaUpload() override;

  // Adds the devices of kind 1 (all), 2 (a group with its sub-groups) or 3
  // (one device) that can take areas; `clear` empties the list first.
  void AddDevices(int kind, int id, BOOL clear);
  void AddDevices(int kind, int id) override { AddDevices(kind, id, FALSE); }
  // TRUE, with a notice, while the upload or a device transfer runs.
  BOOL IsBusy();
  // Writes the ticked areas that still exist; 1 when at least one was written.
  int WriteAreaFile();
  CString GetAreaFilePath() const;

  // The area rows, kept in step with the store by the main window.
  void AppendAreaRow(const _tagMyMapInfo& area);
  void UpdateAreaRow(const _tagMyMapInfo& area);

  CListCtrl& GetAreaList() { return m_lstArea; }
  CListCtrl& GetDeviceList() { return m_lstDevice; }
  bool IsUploading() const { return m_hUpload != nullptr; }
  bool IsServingDevice() const { return m_hDevice != nullptr; }
  CString GetStatusText() const { return m_strStatus; }

  BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnCancel() override;

  afx_msg void OnUpload();
  afx_msg void OnInvertAreas();
  afx_msg void OnInvertDevices();
  afx_msg void OnWriteFile();
  afx_msg void OnShowFile();
  afx_msg void OnDestroy();
  afx_msg void OnClickAreaList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnRClickDeviceList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDeleteSelected();
  afx_msg void OnDeleteAll();
  afx_msg LRESULT OnServerUploadMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDeviceUploadMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void AddDevice(int devId);
  void FillAreaList();
  void SetAreaRow(int row, const _tagMyMapInfo& area);
  void InitColumns();
  void StartRun();
  void MarkRowsForRun();
  void ShowProgress(int percent);
  void NextDevice();
  void StartDeviceUpload(int row, const CStringA& idno);
  void FinishRun();
  void CloseUpload();
  void CloseDeviceTransfer();
  void EnableLists(BOOL enable);
  void SetCaption(int textId);
  void SetStatus(const CString& text);
  void ReadDestFile();
  bool IsRowDone(int row);

  static void CALLBACK OnUploadMsgCB(int code, int parameter, void* user);
  static void CALLBACK OnDeviceMsgCB(int code, int parameter, void* user);

  CListCtrl m_lstArea;
  CListCtrl m_lstDevice;
  CImageList m_imgList;
  CCxTextButton m_btnInvertAreas;
  CCxTextButton m_btnInvertDevices;
  CCxTextButton m_btnStart;
  CCxTextButton m_btnClose;
  CCxTextButton m_btnWriteFile;
  CCxTextButton m_btnShowFile;
  HWND m_hNotify = nullptr;
  void* m_hUpload = nullptr;
  void* m_hDevice = nullptr;
  int m_nCurRow = -1;
  int m_nDestFileId = 0;
  CString m_strDestFileName;
  CString m_strStatus;
  CString m_strFilePath;
};

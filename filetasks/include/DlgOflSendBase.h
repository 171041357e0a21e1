// What the two windows that send one file to many vehicles as an offline task
// share: the vehicle list with check boxes (each vehicle at most once), the
// four stage labels of which the current one blinks, the progress bar, and
// the upload then assignment through the offline-file engine. A window
// writes its own file and description and answers OK with SendFile.
#pragma once

#include <afxcmn.h>

#include <map>
#include <memory>
#include <vector>

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "xOffLineFileAssigner.h"
#include "xOffLineFileUploader.h"
#include "xTimerNotifier.h"

struct OflFileInfo;
class CVehicleBase;

class CDlgOflSendBase : public CDlgPopupBase {
 public:
  enum {
    IDC_DEVICES = 1579, IDC_PROGRESS = 1580, IDC_DEVICES_LABEL = 1582, IDC_STAGE_START = 1583,
    IDC_STAGE_UPLOAD = 1584, IDC_STAGE_ASSIGN = 1585, IDC_STAGE_DONE = 1586, IDC_INVERT_DEVICES = 1014,
    IDC_ADD_DEVICES = 1451, IDC_REMOVE_DEVICES = 1090, IDC_HISTORY = 1089
  };
  enum { COL_NAME, COL_PROGRESS, COL_STATE, COL_HIDDEN };
  enum { kBlinkMs = 500 };

  CDlgOflSendBase(UINT nIDTemplate, int fileType, CWnd* pParent);
  ~CDlgOflSendBase() override;

  // Appends a ticked row for each vehicle whose main device is not listed yet.
  void AddVehicles(const std::vector<CVehicleBase*>& vehicles);
  void OnAddDevices();
  void OnRemoveDevices();
  void OnInvertDevices();
  // The device-control manager's calls: a vehicle's row shows its name and
  // picture again; rows whose vehicle no longer owns its main device go.
  bool UpdateVehicleRow(CVehicleBase* vehicle);
  void DropLostVehicles();
  // True when nothing runs; else asks, and a confirmed stop ends the send
  // and returns false all the same.
  bool CheckStop();

  CListCtrl& GetDeviceList() { return m_lstDevices; }
  CProgressCtrl& GetProgress() { return m_Progress; }
  int GetCurrentStage() const { return m_nStage; }
  bool IsBlinking() const { return m_Blink.IsRunning(); }
  bool IsSending() const { return m_bSending; }
  xOffLineFileUploader& GetUploader() { return m_Uploader; }
  xOffLineFileAssigner& GetAssigner() { return m_Assigner; }
  // The local time the version texts are made from; the clock unless set.
  void SetSendTime(const SYSTEMTIME& time) { m_SendTime = time; m_bFixedTime = true; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // "v%04d.%02d.%02d.%02d.%02d.%02d" of the send's local time.
  CString VersionName() const;
  // The vehicles of the ticked rows, in row order.
  std::vector<CVehicleBase*> TickedVehicles();
  // Uploads `path` with `info` (protocol and device kind taken from
  // `first`) and shows the upload stage.
  void SendFile(const CString& path, OflFileInfo* info, CVehicleBase* first);
  static void ShowTip(const CString& text);
  static void InvertTicks(CListCtrl& list);

 private:
  void SetStage(int labelId, bool blink);
  void LeaveSending();
  void SetTickedRows(const wchar_t* progress, int stateText);
  void OnUploadDone();
  void OnAssignFinished();
  void OnHistory();

  int m_nFileType;
  CListCtrl m_lstDevices;
  CProgressCtrl m_Progress;
  CImageList m_Images;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
  std::vector<std::unique_ptr<CCxTextButton>> m_Buttons;
  std::map<int, CVehicleBase*> m_mapVehicles;  // by main-device id
  xOffLineFileUploader m_Uploader;
  xOffLineFileAssigner m_Assigner;
  xTimerNotifier m_Blink;
  int m_nStage = 0;
  bool m_bSending = false;
  SYSTEMTIME m_SendTime = {};
  bool m_bFixedTime = false;
};

// The alarm linkage page of the system settings: one table row per alarm type
// that the alarm plug-ins can link for the chosen vehicle, with the linkage
// actions in check boxes, number editors and drop-down lists, the arming
// period above it and the buttons to save (also to several vehicles or as the
// default) and to load the defaults. Saving also sends the alarm types whose
// row is not enabled to the server as the user's alarm shield.
#pragma once

#include <afxcoll.h>
#include "DateTimeCtrl.h"

#include <list>
#include <vector>

#include "CxLongTextButton.h"
#include "CxTextButton.h"
#include "DevActionInfo.h"
#include "MultiListCtrl.h"
#include "PluginAlarmEntity.h"

class CVehicleBase;

enum : UINT {
  WM_LINKAGE_SET_VEHICLE = 13314,  // lParam: the CVehicleBase whose linkage is shown
};

class CDlgLinkageAlarm : public CDialog {
 public:
  enum { IDD = 409 };
  enum {
    IDC_SAVE = 1004,
    IDC_SAVE_SEVERAL = 1005,
    IDC_SET_DEFAULT = 1006,
    IDC_LOAD_DEFAULT = 1007,
    IDC_TABLE = 1257,
    IDC_ENABLE = 1410,
    IDC_ARM_START = 1525,
    IDC_ARM_END = 1526,
    IDC_LABEL_TO = 1527,
    IDC_LABEL_ARMING = 1528,
  };
  // Table columns.
  enum {
    COL_NAME = 0,
    COL_PREVIEW = 1,
    COL_SNAPSHOT = 2,
    COL_SNAPSHOT_COUNT = 3,
    COL_SNAPSHOT_INTERVAL = 4,
    COL_SNAPSHOT_CH1 = 5,
    COL_SOUND = 9,
    COL_MAP_LOCK = 10,
    COL_SOUND_ON = 11,
    COL_PLAY_COUNT = 12,
    COL_RECORD = 13,
    COL_RECORD_TIME = 14,
    COL_PREVIEW_CH1 = 15,
    COL_AUTO_CLOSE = 19,
    COL_ENABLED = 20,
    COL_TALKBACK = 21,
    COLUMN_COUNT = 22,
  };

  explicit CDlgLinkageAlarm(CWnd* pParent = nullptr);
  ~CDlgLinkageAlarm() override;

  CMultiListCtrl& GetTable() { return m_Table; }
  // The alarm type of a table row.
  int GetRowType(int row) const;
  bool IsShieldPending() const { return m_pShieldRequest != nullptr; }
  const std::vector<int>& GetShieldList() const { return m_vecShield; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  virtual int ShowTip(const CString& text);
  // Lets the user tick vehicles; false when the picker was cancelled.
  virtual bool PickVehicles(std::list<int>* vehicleIds);

  afx_msg LRESULT OnSetVehicle(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShieldReply(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSave();
  afx_msg void OnSaveSeveral();
  afx_msg void OnSetDefault();
  afx_msg void OnLoadDefault();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  static void WINAPI OnLinkItem(void* user, const tagAlarmLinkItem* item);
  static void OnShieldReplyCB(void* message, void* user);
  void AddColumns();
  void FillSoundList();
  void LoadVehicle();
  void FillRows();
  void FillRow(int row, const DevActionInfo& action);
  void ReadRow(int row, DevActionInfo* action);
  void MarkEnabledRows();
  // Fills `action` with the stored linkage of the row's type for the page's vehicle.
  void ReadStored(int row, DevActionInfo* action) const;
  CPluginAlarmEntity* RowPlugin(int row) const;
  void SendShieldList();
  void ShowSaveResult(bool stored);
  void ReleaseShieldRequest();
  void EnableButtons(BOOL enable);
  void SetNumberCell(int row, int column, int value, int minimum, int maximum, const CString& hint);

  CMultiListCtrl m_Table;
  CCxTextButton m_btnSave;
  CCxLongTextButton m_btnLoadDefault;
  CCxLongTextButton m_btnSaveSeveral;
  CCxLongTextButton m_btnSetDefault;
  CDateTimeCtrl m_ArmStart;
  CDateTimeCtrl m_ArmEnd;
  CBrush m_WhiteBrush;
  std::vector<tagAlarmLinkItem> m_vecItems;
  CStringArray m_arrSounds;
  CStringArray m_arrCounts;
  CVehicleBase* m_pVehicle = nullptr;
  int m_nVehicleId = -1;
  bool m_bDefaultMode = false;
  alignas(4) DevActionInfo m_LastAction = {};
  std::vector<int> m_vecShield;
  void* m_pShieldRequest = nullptr;
};

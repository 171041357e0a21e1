// The alarm linkage set-up: a vehicle chosen in the tree, one of the alarm
// types the alarm plug-ins can link for it, and what the client does when
// that alarm arrives (live video and its auto-close, device snapshots, a
// sound, local recording, map lock, the alarm handling window, talk-back),
// within a daily arming period. The plug-ins store the settings.
#pragma once

#include <afxwin.h>

#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "CxLongTextButton.h"
#include "CxTextButton.h"
#include "DateTimeCtrl.h"
#include "DevActionInfo.h"
#include "DlgPopupBase.h"
#include "PluginAlarmEntity.h"
#include "WndTree.h"
#include "XGroupBox.h"

class CImageList;
class CVehicleBase;

class CDlgAlarmSetup : public CDlgPopupBase {
 public:
  enum { IDD = 189 };
  enum {
    IDC_TREE = 1004,
    IDC_TYPE_LABEL = 1033,
    IDC_TYPE = 1230,
    IDC_LINK_FRAME = 1203,
    IDC_PREVIEW = 1197,
    IDC_PREVIEW_CH1 = 1410,
    IDC_STREAM_LABEL = 1213,
    IDC_STREAM = 1117,
    IDC_AUTO_CLOSE = 1199,
    IDC_AUTO_CLOSE_LABEL = 1210,
    IDC_AUTO_CLOSE_TIME = 1122,
    IDC_SNAPSHOT = 1201,
    IDC_SNAPSHOT_CH1 = 1422,
    IDC_SNAPSHOT_COUNT_LABEL = 1207,
    IDC_SNAPSHOT_COUNT = 1123,
    IDC_SNAPSHOT_INTERVAL_LABEL = 1211,
    IDC_SNAPSHOT_INTERVAL = 1124,
    IDC_SOUND = 1198,
    IDC_SOUND_FILE_LABEL = 1206,
    IDC_SOUND_FILE = 1118,
    IDC_LISTEN = 1135,
    IDC_SOUND_FOLDER = 1089,
    IDC_PLAY_COUNT_LABEL = 1205,
    IDC_PLAY_COUNT = 1120,
    IDC_PLAY_COUNT_RANGE = 1212,
    IDC_RECORD = 1208,
    IDC_RECORD_CH1 = 1434,
    IDC_RECORD_TIME_LABEL = 1045,
    IDC_RECORD_TIME = 1121,
    IDC_MAP_LOCK = 1202,
    IDC_POPUP = 1209,
    IDC_TALKBACK = 1215,
    IDC_ARMING_FRAME = 1030,
    IDC_ARM_START = 1125,
    IDC_ARM_TO = 1204,
    IDC_ARM_END = 1126,
    IDC_ARMING = 1200,
    IDC_NOTE = 1085,
    IDC_SAVE = 1051,
    IDC_SAVE_COPY = 1194,
    IDC_SET_DEFAULT = 1052,
    IDC_LOAD_DEFAULT = 1053,
  };
  enum { kChannels = 12 };

  explicit CDlgAlarmSetup(CWnd* pParent = nullptr);
  ~CDlgAlarmSetup() override;

  // Plays a sound file once for Listen (the main window's alarm-sound player).
  void SetListenSink(std::function<void(const CString& path)> listen) { m_fnListen = std::move(listen); }

  CWndTree& GetTree() { return m_Tree; }
  int GetVehicleId() const { return m_nVehicleId; }
  bool IsModified() const { return m_bModified; }
  // The alarm type whose linkage is shown; -1 when none.
  int GetShownType() const;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  // A message tip (`type` as ShowMsgTip's); returns the button that ended it.
  virtual int ShowTip(const CString& text, int type);
  // Lets the user tick vehicles; false when the picker was cancelled.
  virtual bool PickVehicles(std::list<int>* vehicleIds);

  afx_msg void OnTreeSelChanging(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTypeChanged();
  afx_msg void OnGroupCheck();
  afx_msg void OnModifyingCheck();
  afx_msg void OnTimeChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSave();
  afx_msg void OnSaveCopy();
  afx_msg void OnSetDefault();
  afx_msg void OnLoadDefault();
  afx_msg void OnListen();
  afx_msg void OnSoundFolder();
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  static void WINAPI OnLinkItem(void* user, const tagAlarmLinkItem* item);
  void SetCaptions();
  void PlaceButtons();
  void SetupTree();
  void FillSoundFiles();
  void EnableControls(bool on);
  void EnableByChecks();
  void EnableChannels(UINT firstId, bool on);
  void SelectVehicle(HTREEITEM item);
  void ShowVehicle();
  void ShowAction();
  bool ReadAction(DevActionInfo* action);
  bool Refuse(int textId, UINT focusId, int low = 0, int high = 0);
  bool SaveShown();
  const tagAlarmLinkItem* SelectedEntry() const;
  CPluginAlarmEntity* EntryPlugin(const tagAlarmLinkItem* entry) const;
  bool IsChecked(UINT id) const;
  int EditNumber(UINT id) const;
  CVehicleBase* SelectedTreeVehicle() const;

  CWndTree m_Tree;
  std::unique_ptr<CImageList> m_pImages;
  CComboBox m_cbType;
  CComboBox m_cbStream;
  CComboBox m_cbSound;
  CDateTimeCtrl m_ArmStart;
  CDateTimeCtrl m_ArmEnd;
  CXGroupBox m_LinkFrame;
  CXGroupBox m_ArmingFrame;
  CCxTextButton m_btnSave;
  CCxLongTextButton m_btnSaveCopy;
  CCxLongTextButton m_btnSetDefault;
  CCxLongTextButton m_btnLoadDefault;
  CCxTextButton m_btnListen;
  CCxTextButton m_btnFolder;
  // Channel index -> check box of the preview, snapshot and recording groups.
  UINT m_PreviewChecks[kChannels] = {};
  UINT m_SnapshotChecks[kChannels] = {};
  UINT m_RecordChecks[kChannels] = {};

  std::vector<tagAlarmLinkItem> m_vecEntries;
  int m_nShownEntry = -1;
  int m_nVehicleId = -1;
  CVehicleBase* m_pVehicle = nullptr;
  alignas(4) DevActionInfo m_Action = {};
  CString m_strSoundFile;
  bool m_bModified = false;
  // -1 until the editing controls were first switched.
  int m_nEnabledState = -1;
  std::function<void(const CString& path)> m_fnListen;
};

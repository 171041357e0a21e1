// The configuration device picker: vehicles ticked in a tree of companies,
// groups and vehicles, for the windows that send a task or a file to many
// vehicles (SelectConfigDevices), or for writing one device's edited
// configuration to many devices (ConfigureManyDevices).
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "WndTree.h"

class CDlgDevCombobox;
class CPluginDeviceConfigEntity;
class CVehicleBase;

class CDlgPrarmerConfDevSel : public CDlgPopupBase {
 public:
  enum { IDD = 216, IDC_TREE = 1001, IDC_SEARCH_PLACE = 1592 };
  enum { WM_DEVCFG_REPLY = 7430 };

  explicit CDlgPrarmerConfDevSel(CWnd* pParent = nullptr);
  ~CDlgPrarmerConfDevSel() override;

  void SetSelectOnly(BOOL selectOnly) { m_bSelectOnly = selectOnly; }
  // A caller's device-id list: new devices are added to it and sent to the
  // parent with WM_DEVCFG_REPLY.
  void SetOutsideIdList(std::list<int>* ids) { m_pOutsideIds = ids; }
  // Configuration mode: OK has the plug-in save the edited parameters to
  // `workingFile` and ends only when the plug-in and its page agree; Cancel
  // deletes the working file.
  void SetConfigMode(CPluginDeviceConfigEntity* plugin, const CString& workingFile);

  const std::vector<CVehicleBase*>& GetChosenVehicles() const { return m_vecVehicles; }
  const std::list<int>& GetChosenDevIds() const { return m_lstDevIds; }
  int GetTickedCount() const { return m_nTicked; }
  CWndTree& GetTree() { return m_Tree; }
  CDlgDevCombobox* GetSearchBox() const { return m_pSearch.get(); }

  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // Walks one level and the groups below; a ticked vehicle without a device
  // ends the level.
  void CollectLevel(HTREEITEM first);
  void LocateVehicle(int vehicleId);

  CWndTree m_Tree;
  CStatic m_SearchPlace;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
  std::unique_ptr<CImageList> m_pImages;
  std::unique_ptr<CImageList> m_pStateImages;
  std::unique_ptr<CDlgDevCombobox> m_pSearch;
  BOOL m_bSelectOnly = FALSE;
  std::vector<CVehicleBase*> m_vecVehicles;
  std::list<int> m_lstDevIds;
  int m_nTicked = 0;
  std::list<int>* m_pOutsideIds = nullptr;
  CPluginDeviceConfigEntity* m_pPlugin = nullptr;
  CString m_strWorkingFile;
};

// Runs the picker; the ticked vehicles are appended to `vehicles` in tree
// order after OK, nothing after Cancel. True whenever the picker ran.
bool SelectConfigDevices(std::vector<CVehicleBase*>& vehicles);

// Runs the picker in configuration mode for the edits the plug-in holds
// (`changedFile` receives the changed parameters); after OK the multi-device
// parameter window writes them to the chosen devices.
void ConfigureManyDevices(CPluginDeviceConfigEntity* plugin, const CString& changedFile, CWnd* parent);

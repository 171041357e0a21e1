/*
 * Shows the vehicle tree with tick boxes and turns the ticked vehicles into device ids and vehicle
 * pointers. OnInitDialog fills the tree and registers it with CDevCtrlMgr; OnDestroy removes it
 * again. OnOK gathers the ticks through CollectLevel, then sends the ids to the parent if an
 * outside list is set, closes at once in select-only mode, or first asks the plug-in to save and
 * to agree on its page. Two free functions run the dialog modally, and ConfigureManyDevices also
 * creates and deletes the working file that passes from the picker to the parameter window.
 */
#include "DlgPrarmerConfDevSel.h"

#include <algorithm>

#include "DevBase.h"
#include "DevCtrlMgr.h"
#include "DlgParamerMutConf.h"
#include "DlgDevCombobox.h"
#include "Language.h"
#include "MsgTip.h"
#include "PluginDeviceConfigEntity.h"
#include "ProgramResources.h"
#include "VehicleBase.h"

namespace {

constexpr int kPickerTitle = 11001;
constexpr int kPickerRootCaption = 11003;
constexpr int kPickerFillKind = 1;
constexpr UINT kTickedState = 2;
constexpr int kTextTickVehicles = 40202;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgPrarmerConfDevSel, CDlgPopupBase)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPrarmerConfDevSel::CDlgPrarmerConfDevSel(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {
  RegisterProgramResources();
}

CDlgPrarmerConfDevSel::~CDlgPrarmerConfDevSel() = default;

void CDlgPrarmerConfDevSel::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TREE, m_Tree);
  DDX_Control(pDX, IDC_SEARCH_PLACE, m_SearchPlace);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CDlgPrarmerConfDevSel::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(kPickerTitle));
  m_btnOK.SetWindowText(LangText(10001));
  m_btnCancel.SetWindowText(LangText(10003));
  m_btnOK.SetImages();
  m_btnCancel.SetImages();
  m_pImages = std::make_unique<CImageList>();
  m_pStateImages = std::make_unique<CImageList>();
  CDevCtrlMgr::SetupPickerTree(&m_Tree, m_pImages.get(), m_pStateImages.get(), 1);
  CDevCtrlMgr* manager = CDevCtrlMgr::GetInstance();
  manager->FillDeviceInfoEx(&m_Tree, LangText(kPickerRootCaption), kPickerFillKind);
  manager->InsertUpdateVector(&m_Tree, this, LangText(kPickerRootCaption), kPickerFillKind);
  m_pSearch = std::make_unique<CDlgDevCombobox>(this);
  m_pSearch->Create(CDlgDevCombobox::IDD, this);
  m_pSearch->ShowWindow(SW_SHOW);
  // GetWindowRect gives screen coordinates, so the placeholder's rectangle is turned into client
  // coordinates before the search box is moved onto it.
  CRect place;
  m_SearchPlace.GetWindowRect(&place);
  ScreenToClient(&place);
  m_pSearch->MoveWindow(&place);
  return TRUE;
}

// Walks one level's siblings in display order and descends into each item whose image is not a
// vehicle's. A null first item, as under an empty group, ends the recursion.
void CDlgPrarmerConfDevSel::CollectLevel(HTREEITEM first) {
  for (HTREEITEM item = first; item != nullptr; item = m_Tree.GetNextSiblingItem(item)) {
    int image = -1;
    int selected = -1;
    m_Tree.GetItemImage(item, image, selected);
    if (!CDevCtrlMgr::IsVehicleImage(image)) {
      CollectLevel(m_Tree.GetChildItem(item));
      continue;
    }
    // The state image index sits in bits 12 to 15, so a ticked item's 0x2000 shifts down to 2.
    if ((m_Tree.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) != kTickedState) continue;
    ++m_nTicked;
    auto* vehicle = reinterpret_cast<CVehicleBase*>(m_Tree.GetItemData(item));
    CDevBase* device = vehicle != nullptr ? vehicle->GetMainDevice() : nullptr;
    if (device == nullptr) return;
    const int devId = device->GetDevId();
    m_lstDevIds.push_back(devId);
    m_vecVehicles.push_back(vehicle);
    if (m_pOutsideIds != nullptr &&
        std::find(m_pOutsideIds->begin(), m_pOutsideIds->end(), devId) == m_pOutsideIds->end()) {
      m_pOutsideIds->push_back(devId);
    }
  }
}

void CDlgPrarmerConfDevSel::OnOK() {
  m_vecVehicles.clear();
  const HTREEITEM root = m_Tree.GetRootItem();
  if (root != nullptr) CollectLevel(m_Tree.GetChildItem(root));
  if (m_pOutsideIds != nullptr) {
    // SendMessage returns after the parent has handled the reply, so the list behind the pointer
    // must stay valid just for this call.
    if (m_nTicked > 0 && GetParent() != nullptr) {
      GetParent()->SendMessage(WM_DEVCFG_REPLY, reinterpret_cast<WPARAM>(m_pOutsideIds));
    }
    EndDialog(IDOK);
    return;
  }
  if (m_lstDevIds.empty()) {
    ShowMsgTip(LangText(kTextTickVehicles), L"", 0);
    return;
  }
  if (m_bSelectOnly) {
    EndDialog(IDOK);
    return;
  }
  // The page is asked after a successful save, and each refusal returns without EndDialog, which
  // leaves the picker open for another try.
  if (m_pPlugin == nullptr || m_pPlugin->MDVR_SaveLocalCfgFile == nullptr) return;
  if (m_pPlugin->MDVR_SaveLocalCfgFile(CStringA(m_strWorkingFile), 1) == 0) return;
  if (m_pPlugin->MDVR_ActivePage == nullptr || m_pPlugin->MDVR_ActivePage() == 0) return;
  EndDialog(IDOK);
}

void CDlgPrarmerConfDevSel::OnCancel() {
  if (!m_strWorkingFile.IsEmpty()) ::DeleteFileW(m_strWorkingFile);
  EndDialog(IDCANCEL);
}

void CDlgPrarmerConfDevSel::SetConfigMode(CPluginDeviceConfigEntity* plugin, const CString& workingFile) {
  m_pPlugin = plugin;
  m_strWorkingFile = workingFile;
}

void CDlgPrarmerConfDevSel::LocateVehicle(int vehicleId) {
  if (vehicleId == -1) return;
  const HTREEITEM item = CDevCtrlMgr::GetInstance()->FindTreeItem(&m_Tree, vehicleId);
  if (item == nullptr || item == m_Tree.GetSelectedItem()) return;
  m_Tree.SetFocus();
  m_Tree.SelectItem(item);
  // The mask holds TVIS_SELECTED alone, so the tick bits of the item stay as they are.
  m_Tree.SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
  m_Tree.EnsureVisible(item);
}

LRESULT CDlgPrarmerConfDevSel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DEVCOMBO_LOCATE) {
    LocateVehicle(static_cast<int>(wParam));
    return 0;
  }
  return CDlgPopupBase::WindowProc(message, wParam, lParam);
}

void CDlgPrarmerConfDevSel::OnDestroy() {
  // WM_DESTROY reaches the dialog before its child windows are destroyed, so the tree still exists
  // while it is removed.
  CDevCtrlMgr::GetInstance()->RemoveCtrl(&m_Tree);
  if (m_pSearch && m_pSearch->GetSafeHwnd()) m_pSearch->DestroyWindow();
  CDlgPopupBase::OnDestroy();
}

// Appends to what the caller already holds. Cancel also returns true and leaves the vector alone;
// false means DoModal gave -1 because the dialog could not be shown.
bool SelectConfigDevices(std::vector<CVehicleBase*>& vehicles) {
  CDlgPrarmerConfDevSel picker(AfxGetMainWnd());
  picker.SetSelectOnly(TRUE);
  const INT_PTR result = picker.DoModal();
  if (result == IDOK) {
    vehicles.insert(vehicles.end(), picker.GetChosenVehicles().begin(), picker.GetChosenVehicles().end());
  }
  return result != -1;
}

void ConfigureManyDevices(CPluginDeviceConfigEntity* plugin, const CString& changedFile, CWnd* parent) {
  WCHAR folder[MAX_PATH] = {};
  WCHAR working[MAX_PATH] = {};
  // With 0 as its third argument GetTempFileNameW creates the file, so from here on it must be
  // deleted on the way out.
  if (::GetTempPathW(MAX_PATH, folder) == 0 || ::GetTempFileNameW(folder, L"cfg", 0, working) == 0) return;
  CDlgPrarmerConfDevSel picker(parent);
  picker.SetConfigMode(plugin, working);
  if (picker.DoModal() == IDOK) {
    CDlgParamerMutConf window(picker.GetChosenDevIds(), plugin, working, changedFile, parent);
    window.DoModal();
  }
  ::DeleteFileW(working);
}

/*
 * Runs the map page of the settings: OnInitDialog loads the controls from the configuration and
 * Save writes them back. Combo items carry their stored value as item data, so a choice is read by
 * value and not by its place in the list. A changed map type, browser, load mode or watched key
 * makes Save ask about a restart. The question comes before the writing, but the settings are
 * stored whatever the answer is.
 */
#include "DlgSysMap.h"

#include <shlwapi.h>

#include "ConfigSelvoINI.h"
#include "DlgPaneTrackBackControl.h"
#include "DlgPaneTrackNew.h"
#include "DlgSysVideo.h"
#include "Language.h"
#include "LogUtility.h"
#include "MsgTip.h"
#include "TrakonDlg.h"

namespace {

enum { kMapRestartBit = 3 };

struct MapControlText {
  int id;
  int textId;
};
constexpr MapControlText kMapTexts[] = {{1049, 39016}, {1226, 39035}, {1052, 39059}, {1053, 39075},
                                        {CDlgSysMap::IDC_GPS_FIX, 39019}, {CDlgSysMap::IDC_HOST_CHECK, 39046}};
struct MapFixedText {
  int id;
  const wchar_t* text;
};
constexpr MapFixedText kServerLabels[] = {
    {1058, L"Server url:"}, {1054, L"Key(Tomtom)"}, {1059, L"Aerial view Server 1"}, {1060, L"Server url:"},
    {1061, L"API Key:"},    {1062, L"Aerial view Server 2"}, {1063, L"Server url:"}, {1064, L"API Key:"},
};
constexpr int kServerEdits[] = {CDlgSysMap::IDC_SERVER_URL,  CDlgSysMap::IDC_KEY,         CDlgSysMap::IDC_AERIAL_URL1,
                                CDlgSysMap::IDC_AERIAL_KEY1, CDlgSysMap::IDC_AERIAL_URL2, CDlgSysMap::IDC_AERIAL_KEY2};
// Map types whose tiles come from the servers of the page.
constexpr int kServerMapTypes[] = {11, 12, 13};

// AddString returns the place where the item landed, which in a sorted list need not be the end,
// so the value is attached through that index.
void AddMapItem(CComboBox& list, const CString& text, int value) {
  const int item = list.AddString(text);
  list.SetItemData(item, static_cast<DWORD_PTR>(value));
}

// If no item holds the value, the selection stays as it was. Callers that need a selection check
// GetCurSel afterwards.
void SelectMapItem(CComboBox& list, int value) {
  for (int item = 0; item < list.GetCount(); ++item) {
    if (static_cast<int>(list.GetItemData(item)) == value) {
      list.SetCurSel(item);
      return;
    }
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSysMap, CSettingsPage)
ON_BN_CLICKED(CDlgSysMap::IDC_SAVE, Save)
ON_CBN_SELCHANGE(CDlgSysMap::IDC_MAP_TYPE, OnMapTypeChanged)
ON_CBN_SELCHANGE(CDlgSysMap::IDC_LOAD_MODE, OnLoadModeChanged)
ON_EN_CHANGE(CDlgSysMap::IDC_KEY, OnServerKeyEdited)
ON_EN_CHANGE(CDlgSysMap::IDC_SEARCH_KEY, OnServerKeyEdited)
END_MESSAGE_MAP()

CDlgSysMap::CDlgSysMap(CWnd* pParent) : CSettingsPage(IDD, pParent) {}

void CDlgSysMap::DoDataExchange(CDataExchange* pDX) {
  CSettingsPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MAP_TYPE, m_cmbMapType);
  DDX_Control(pDX, IDC_SPEED_UNIT, m_cmbSpeedUnit);
  DDX_Control(pDX, IDC_BROWSER, m_cmbBrowser);
  DDX_Control(pDX, IDC_LOAD_MODE, m_cmbLoadMode);
  DDX_Control(pDX, IDC_SAVE, m_btnSave);
}

BOOL CDlgSysMap::OnInitDialog() {
  CSettingsPage::OnInitDialog();
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  m_btnSave.SetImages(nullptr, nullptr, nullptr, nullptr);
  SetTexts();
  FillMapTypeCombo();
  CheckDlgButton(IDC_GPS_FIX, config->GetGpsFix() != 0 ? BST_CHECKED : BST_UNCHECKED);
  AddMapItem(m_cmbSpeedUnit, LangText(39033), 0);
  AddMapItem(m_cmbSpeedUnit, LangText(39034), 1);
  AddMapItem(m_cmbSpeedUnit, LangText(39055), 2);
  // Uses the stored unit as a list position, which relies on the items standing in the order of
  // their values, 0 to 2.
  m_cmbSpeedUnit.SetCurSel(config->GetSpeedUnit());
  CheckDlgButton(IDC_HOST_CHECK, config->GetGoogleHostCheck() != 0 ? BST_CHECKED : BST_UNCHECKED);
  FillBrowserCombo();
  GetDlgItem(IDC_GPS_FIX)->ShowWindow(SW_SHOW);
  GetDlgItem(1591)->ShowWindow(SW_HIDE);
  FillLoadModeCombo();
  FillServerFields();
  // Reads the selections of both the map type and the load mode, so it has to follow the filling
  // of those lists.
  UpdateServerFields();
  // The configuration can lock either choice; the list then stays filled but cannot be operated.
  m_cmbMapType.EnableWindow(config->IsMapTypeEnable() != 0);
  m_cmbLoadMode.EnableWindow(config->IsMapLoadTypeEnable() != 0);
  // Filling the edits is no edit by the user.
  m_bChanged = false;
  return TRUE;
}

void CDlgSysMap::SetTexts() {
  for (const MapControlText& text : kMapTexts) SetDlgItemText(text.id, LangText(text.textId));
  for (const MapFixedText& text : kServerLabels) SetDlgItemText(text.id, text.text);
  SetDlgItemText(1057, L"SearchKey(Tomtom)");
  m_btnSave.SetText(LangText(39011));
}

void CDlgSysMap::FillMapTypeCombo() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  for (const CConfigSelvoINI::MapTypeEntry& entry : config->GetMapTypeList()) {
    AddMapItem(m_cmbMapType, entry.second, entry.first);
  }
  // Without configured map types the page offers three of its own, with the values 0, 1 and 3.
  if (m_cmbMapType.GetCount() == 0) {
    AddMapItem(m_cmbMapType, LangText(39506), 0);
    AddMapItem(m_cmbMapType, LangText(39507), 1);
    AddMapItem(m_cmbMapType, LangText(39521), 3);
  }
  SelectMapItem(m_cmbMapType, config->GetMapType());
  // The stored type may not be on offer, for example 11 when the list holds 0, 1 and 3. The first
  // item is then selected and written to the configuration at once, without waiting for Save.
  if (m_cmbMapType.GetCurSel() < 0) {
    m_cmbMapType.SetCurSel(0);
    config->SetMapType(static_cast<int>(m_cmbMapType.GetItemData(0)));
  }
  // Taken after the fallback above, so Save compares against the type the user actually saw at the
  // start.
  m_nInitMapType = SelectedItemValue(m_cmbMapType);
}

void CDlgSysMap::FillBrowserCombo() {
  CString folder;
  // The format adds no separator, so the module folder has to end in a backslash.
  folder.Format(L"%splugin\\browser\\", GetModuleFolder());
  const struct {
    const wchar_t* subfolder;
    const wchar_t* name;
    int value;
  } engines[] = {{L"ie", L"IE", 0}, {L"wke", L"WKE", 1}, {L"cef", L"CEF", 2}};
  for (const auto& engine : engines) {
    // An engine is offered only if its folder exists. With just "cef" present, the list has one
    // item at position 0 whose value is 2, which is why positions must not be stored.
    if (PathFileExistsW(folder + engine.subfolder)) AddMapItem(m_cmbBrowser, engine.name, engine.value);
  }
  if (m_cmbBrowser.GetCount() > 0) {
    SelectMapItem(m_cmbBrowser, CConfigSelvoINI::GetInstance()->GetBrowser());
    // The stored engine is not on offer, so the first available one is shown. The configuration
    // keeps the old value until Save, which treats the difference as a change if the list is
    // visible.
    if (m_cmbBrowser.GetCurSel() < 0) m_cmbBrowser.SetCurSel(0);
  }
  const int show = m_cmbBrowser.GetCount() > 0 && CConfigSelvoINI::GetInstance()->IsShowBrowserType() != 0;
  m_cmbBrowser.ShowWindow(show ? SW_SHOW : SW_HIDE);
  GetDlgItem(IDC_BROWSER_LABEL)->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CDlgSysMap::FillLoadModeCombo() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  AddMapItem(m_cmbLoadMode, LangText(39076), 0);
  AddMapItem(m_cmbLoadMode, LangText(39077), 1);
  SelectMapItem(m_cmbLoadMode, config->GetMapLoadPos());
  // A hidden list keeps its selection, which UpdateServerFields and Save still read.
  const int show = config->IsShowMapLoadPos() != 0 ? SW_SHOW : SW_HIDE;
  m_cmbLoadMode.ShowWindow(show);
  GetDlgItem(IDC_LOAD_LABEL)->ShowWindow(show);
}

void CDlgSysMap::FillServerFields() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  SetDlgItemText(IDC_SERVER_URL, config->GetMapTomtomServerurl());
  SetDlgItemText(IDC_KEY, config->GetMapTomtomKey());
  SetDlgItemText(IDC_AERIAL_URL1, config->GetMapTomtomAerialServerurl1());
  SetDlgItemText(IDC_AERIAL_KEY1, config->GetMapTomtomAerialApikey1());
  SetDlgItemText(IDC_AERIAL_URL2, config->GetMapTomtomAerialServerurl2());
  SetDlgItemText(IDC_AERIAL_KEY2, config->GetMapTomtomAerialApikey2());
}

// The server fields appear for the listed map types only, and can be edited only in load mode 0.
// Map type 12 with load mode 1 therefore shows them greyed out.
void CDlgSysMap::UpdateServerFields() {
  const int mapType = SelectedItemValue(m_cmbMapType);
  bool applies = false;
  for (int type : kServerMapTypes) applies = applies || type == mapType;
  const int show = applies ? SW_SHOW : SW_HIDE;
  for (const MapFixedText& label : kServerLabels) GetDlgItem(label.id)->ShowWindow(show);
  const BOOL enable = SelectedItemValue(m_cmbLoadMode) == 0;
  for (int id : kServerEdits) {
    GetDlgItem(id)->ShowWindow(show);
    // Hidden edits keep their old enabled state; it is set again when a map type that uses them is
    // chosen.
    if (applies) GetDlgItem(id)->EnableWindow(enable);
  }
}

void CDlgSysMap::OnMapTypeChanged() { UpdateServerFields(); }

void CDlgSysMap::OnLoadModeChanged() {
  // Switching back to the first mode does not clear the flag, so Save still counts it as a change.
  m_bChanged = true;
  UpdateServerFields();
}

void CDlgSysMap::OnServerKeyEdited() { m_bChanged = true; }

int CDlgSysMap::SelectedBrowser(bool* changed) const {
  const int stored = CConfigSelvoINI::GetInstance()->GetBrowser();
  *changed = false;
  // A hidden or empty list offered no choice, so the stored engine is returned and no change is
  // reported.
  if (!m_cmbBrowser.IsWindowVisible() || m_cmbBrowser.GetCurSel() < 0) return stored;
  const int value = SelectedItemValue(m_cmbBrowser);
  *changed = value != stored;
  return value;
}

void CDlgSysMap::Save() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const int mapType = SelectedItemValue(m_cmbMapType);
  bool browserChanged = false;
  const int browser = SelectedBrowser(&browserChanged);
  // Worked out before the setters below run, because the browser comparison uses the stored value.
  // The starting map type and the change flag are not reset by saving, so saving again on the same
  // page asks again.
  const bool restartNeeded = mapType != m_nInitMapType || m_bChanged || browserChanged;
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  // Without a main window there is nobody to ask, and the answer counts as no.
  const int answer = main != nullptr ? main->AskRestart(restartNeeded ? 1 : 0, kMapRestartBit) : IDNO;
  config->SetBrowser(browser);
  config->SetGpsFix(IsDlgButtonChecked(IDC_GPS_FIX) == BST_CHECKED ? 1 : 0);
  config->SetSpeedUnit(SelectedItemValue(m_cmbSpeedUnit));
  if (main != nullptr && main->GetPaneTrack() != nullptr) {
    // An existing track pane gets the new unit straight away instead of after a restart.
    main->GetPaneTrack()->GetControl()->SetMileageUnit(SelectedItemValue(m_cmbSpeedUnit));
  }
  config->SetGoogleHostCheck(IsDlgButtonChecked(IDC_HOST_CHECK) == BST_CHECKED ? 1 : 0);
  config->SetMapType(mapType);
  config->SetMapLoadPos(SelectedItemValue(m_cmbLoadMode));
  // The server texts are written even while their edits are hidden. FillServerFields loaded them
  // at the start, so untouched values go back unchanged.
  CString text;
  GetDlgItemText(IDC_SERVER_URL, text);
  config->SetMapTomtomServerurl(text);
  GetDlgItemText(IDC_KEY, text);
  config->SetMapTomtomKey(text);
  GetDlgItemText(IDC_AERIAL_URL1, text);
  config->SetMapTomtomAerialServerurl1(text);
  GetDlgItemText(IDC_AERIAL_KEY1, text);
  config->SetMapTomtomAerialApikey1(text);
  GetDlgItemText(IDC_AERIAL_URL2, text);
  config->SetMapTomtomAerialServerurl2(text);
  GetDlgItemText(IDC_AERIAL_KEY2, text);
  config->SetMapTomtomAerialApikey2(text);
  if (answer == IDOK) {
    // Posted and not sent, so that Save returns before the parent handles the close and this page
    // goes with it.
    GetParent()->PostMessage(WM_CLOSE);
    return;
  }
  ShowMsgTip(LangText(10010), L"", 0);
}

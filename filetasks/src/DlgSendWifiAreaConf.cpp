/*
 * Lets the user tick map areas and vehicles, writes the areas to an XML file in the temporary
 * folder and sends that file through the base class. The areas are held in m_Areas, and a list row
 * number is also the index into that vector, so ticks, edits and export all find their area by
 * row. Edits made by double-click change the entry in m_Areas, and the export reads it from there.
 */
#include "DlgSendWifiAreaConf.h"

#include <shlobj.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ConfigSelvoINI.h"
#include "CoordConverterLib.h"
#include "DlgMarkerPoint.h"
#include "Language.h"
#include "OflFileRecords.h"
#include "VehicleBase.h"

namespace {

const wchar_t kWifiAreaFileName[] = L"wifi_areas.xml";
constexpr int kWifiAreaAttrBase = 1024;

// TinyXML's InsertEndChild stores a copy of the node it is given. Local elements can therefore be
// used, but an element must be complete before it is inserted, because later changes would not
// reach the tree.
void AddWifiAreaElement(TiXmlElement* parent, const char* name, const char* text) {
  TiXmlElement element(name);
  element.InsertEndChild(TiXmlText(text));
  parent->InsertEndChild(element);
}

CStringA WifiAreaNumber(const char* format, double value) {
  CStringA text;
  text.Format(format, value);
  return text;
}

// Converts a copy to WGS84, so the area in the list keeps its own map coordinates. The points are
// taken from the converted copy, the name, id and attributes from the original.
void AppendWifiArea(TiXmlElement* root, const _tagMyMapInfo& area) {
  _tagMyMapInfo gps = area;
  CoordConverterLib::GetInstance()->ConvertObjectToWgs84(&gps);
  TiXmlElement poly("RpPoly_s");
  // Bounds the read to the field size, in case the name fills it without a terminator.
  const std::string name(area.Info.szName, strnlen(area.Info.szName, sizeof(area.Info.szName)));
  AddWifiAreaElement(&poly, "name", name.c_str());
  AddWifiAreaElement(&poly, "id", std::to_string(area.Info.nId).c_str());
  AddWifiAreaElement(&poly, "attr", std::to_string(CDlgSendWifiAreaConf::AreaAttr(area.Info.byWifiAttr)).c_str());
  AddWifiAreaElement(&poly, "num", std::to_string(gps.Points.size()).c_str());
  for (const std::pair<float, float>& point : gps.Points) {
    TiXmlElement element("RpPoint_s");
    // In each pair the second value is the latitude and the first the longitude, so they are
    // written in swapped order. Six decimals are kept.
    AddWifiAreaElement(&element, "Lat", WifiAreaNumber("%.6f", point.second));
    AddWifiAreaElement(&element, "Long", WifiAreaNumber("%.6f", point.first));
    poly.InsertEndChild(element);
  }
  root->InsertEndChild(poly);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSendWifiAreaConf, CDlgOflSendBase)
ON_WM_DESTROY()
ON_NOTIFY(NM_DBLCLK, CDlgSendWifiAreaConf::IDC_AREAS, OnDblClkArea)
END_MESSAGE_MAP()

CDlgSendWifiAreaConf::CDlgSendWifiAreaConf(CWnd* pParent) : CDlgOflSendBase(IDD, OFL_FILE_WIFI_AREA, pParent) {}

CDlgSendWifiAreaConf::~CDlgSendWifiAreaConf() = default;

// Builds the exported attribute number from a fixed base plus one amount for each recognised bit;
// other bits, such as 0x02, are ignored. For example 0x05 gives 1024 + 512 + 2048 = 3584, and 0
// gives 1024.
int CDlgSendWifiAreaConf::AreaAttr(uint8_t wifiBits) {
  int attr = kWifiAreaAttrBase;
  if (wifiBits & 0x01) attr += 512;
  if (wifiBits & 0x04) attr += 2048;
  if (wifiBits & 0x08) attr += 8192;
  return attr;
}

// WriteAreaFile and OnOK both call this to reach the same file, so the result must not vary
// between the two calls.
CString CDlgSendWifiAreaConf::AreaFilePath() {
  WCHAR temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  CString folder(temp);
  // Adds a separator only where one is lacking, which avoids a doubled one after the usual
  // trailing backslash of the temporary path.
  if (!folder.IsEmpty() && folder.Right(1) != L"\\" && folder.Right(1) != L"/") folder += L"\\";
  // The folder is requested on each call. If it exists already, the create call just returns an
  // error code, which is ignored.
  folder += L"VEK";
  ::SHCreateDirectoryExW(nullptr, folder, nullptr);
  return folder + L"\\" + kWifiAreaFileName;
}

BOOL CDlgSendWifiAreaConf::OnInitDialog() {
  CDlgOflSendBase::OnInitDialog();
  SetWindowText(LangText(40200));
  SetDlgItemText(IDC_AREAS_LABEL, LangText(40201));
  m_btnInvertAreas.SubclassDlgItem(IDC_INVERT_AREAS, this);
  m_btnInvertAreas.SetWindowText(LangText(40203));
  m_btnInvertAreas.SetImages();
  m_lstAreas.SubclassDlgItem(IDC_AREAS, this);
  m_lstAreas.SetExtendedStyle(m_lstAreas.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT |
                              LVS_EX_SUBITEMIMAGES | LVS_EX_GRIDLINES | LVS_EX_ONECLICKACTIVATE);
  CRect client;
  m_lstAreas.GetClientRect(&client);
  m_lstAreas.InsertColumn(0, LangText(40210), LVCFMT_LEFT, 120);
  // Gives the description the width left after 160 pixels, but at least 40: a client width of 500
  // yields 340, and one of 180 yields 40 instead of 20.
  m_lstAreas.InsertColumn(1, LangText(40211), LVCFMT_LEFT, std::max(40, client.Width() - 160));
  m_lstAreas.InsertColumn(2, L"", LVCFMT_LEFT, 0);
  // Comes last because the texts need the columns to be in place.
  FillAreas();
  return TRUE;
}

BOOL CDlgSendWifiAreaConf::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_INVERT_AREAS) {
    OnInvertAreas();
    return TRUE;
  }
  return CDlgOflSendBase::OnCommand(wParam, lParam);
}

void CDlgSendWifiAreaConf::OnDestroy() {
  m_lstAreas.DeleteAllItems();
  m_Areas.clear();
  CDlgOflSendBase::OnDestroy();
}

// Clears the list and the vector together and refills them in the same order. This keeps row and
// index equal, so the list must not be sorted or have single rows removed without changing m_Areas
// too.
void CDlgSendWifiAreaConf::FillAreas() {
  m_lstAreas.DeleteAllItems();
  m_Areas.clear();
  CVMgrMyMapInfomation::GetInstance()->GetAreaList(m_Areas);
  for (size_t row = 0; row < m_Areas.size(); ++row) {
    m_lstAreas.InsertItem(static_cast<int>(row), L"");
    SetAreaTexts(static_cast<int>(row));
  }
}

void CDlgSendWifiAreaConf::SetAreaTexts(int row) {
  m_lstAreas.SetItemText(row, 0, m_Areas[static_cast<size_t>(row)].GetName());
  m_lstAreas.SetItemText(row, 1, m_Areas[static_cast<size_t>(row)].GetDesc());
}

void CDlgSendWifiAreaConf::OnInvertAreas() { InvertTicks(m_lstAreas); }

std::vector<int> CDlgSendWifiAreaConf::TickedAreaRows() {
  std::vector<int> rows;
  for (int row = 0; row < m_lstAreas.GetItemCount(); ++row) {
    if (m_lstAreas.GetCheck(row)) rows.push_back(row);
  }
  return rows;
}

// Opens an area for editing only if the configuration shows these properties and the area is of
// type 2 or 3. The dialog works on its own copy, so cancelling leaves the entry unchanged.
void CDlgSendWifiAreaConf::OnDblClkArea(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  const int row = m_lstAreas.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || !CConfigSelvoINI::GetInstance()->IsShowFenceWifiProperties()) return;
  _tagMyMapInfo& area = m_Areas[static_cast<size_t>(row)];
  if (area.Info.nType != 2 && area.Info.nType != 3) return;
  CDlgMarkerPoint dialog(this);
  // The area is put into the dialog before LoadForEdit is called, and LoadForEdit before the
  // dialog is shown.
  dialog.GetObject() = area;
  dialog.LoadForEdit();
  if (dialog.DoModal() != IDOK) return;
  // The reference still points into m_Areas here, which holds because the vector is filled only
  // during initialisation and not while the dialog is open.
  area = dialog.GetObject();
  SetAreaTexts(row);
}

// Prints the document to memory first and then writes the bytes through the wide Windows call, so
// the path needs no conversion to ANSI. An existing file is replaced. It reports success only if
// the full byte count was written.
bool CDlgSendWifiAreaConf::WriteAreaFile() {
  TiXmlDocument document;
  TiXmlElement root("Areas");
  for (int row : TickedAreaRows()) AppendWifiArea(&root, m_Areas[static_cast<size_t>(row)]);
  document.InsertEndChild(root);
  TiXmlPrinter printer;
  document.Accept(&printer);
  const std::string bytes = printer.Str();
  HANDLE file = ::CreateFileW(AreaFilePath(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
  return ok && written == bytes.size();
}

// Areas are checked before vehicles, so with neither ticked the user sees the message about areas.
// Both checks come before the file is written.
void CDlgSendWifiAreaConf::OnOK() {
  if (!CheckStop()) return;
  const std::vector<int> areaRows = TickedAreaRows();
  if (areaRows.empty()) {
    ShowTip(LangText(40214));
    return;
  }
  const std::vector<CVehicleBase*> vehicles = TickedVehicles();
  if (vehicles.empty()) {
    ShowTip(LangText(40202));
    return;
  }
  WriteAreaFile();
  OflFileInfo info{};
  std::strncpy(info.szName, CStringA(kWifiAreaFileName), sizeof(info.szName) - 1);
  // Joins the names of the ticked areas with spaces for the version text. With version name V1 and
  // areas Depot and Gate this gives "V1,Depot Gate"; text beyond the field size is cut.
  CString names;
  for (int row : areaRows) {
    if (!names.IsEmpty()) names += L" ";
    names += m_Areas[static_cast<size_t>(row)].GetName();
  }
  const CStringA version(VersionName() + L"," + names);
  std::strncpy(info.szVersion, version, sizeof(info.szVersion) - 1);
  SendFile(AreaFilePath(), &info, vehicles.front());
}

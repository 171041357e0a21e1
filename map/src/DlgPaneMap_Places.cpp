// The map pane's places, the map's callbacks, the click menus, the map type
// and the saved map centre.
#include <afxwin.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "AreaPointsText.h"
#include "CmdWindowHelpers.h"
#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DlgMarkerPoint.h"
#include "DlgPaneDev.h"
#include "DlgParamerConf.h"
#include "DlgPaneEvent.h"
#include "DlgPaneMap.h"
#include "DlgPaneMyMapInfo.h"
#include "DlgSendCMD.h"
#include "DlgPanePreview.h"
#include "DlgPaneView.h"
#include "DlgVideoCoverTip.h"
#include "DlgVoIP.h"
#include "FleetRecordHelpers.h"
#include "GpsConvert.h"
#include "GpsRecords.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "MapObjKind.h"
#include "MenuManager.h"
#include "MsgTip.h"
#include "RestartResume.h"
#include "TrakonDlg.h"
#include "UserMapConfig.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VekClientApp.h"
#include "VoiceMonitor.h"
#include "vuzedar.h"
#include "wirox.h"
#include "wirox_tasks.h"

namespace {

constexpr int kMapTypeMenuResource = 135;
constexpr int16_t kAlarmTypePictures = 38;
constexpr int16_t kAlarmTypeAdasAttachment = 130;
// A zero-based position among the menu resource's submenus, so it depends on their order there.
constexpr int kMapTypeSubMenu = 24;

// The label of a circle is its radius; other kinds have none.
CString MarkerLabel(const _tagMyMapInfo& info) {
  CString label;
  if (info.Info.nType != MAP_OBJ_CIRCLE) return label;
  const auto drawnRadius = static_cast<unsigned>(info.Info.nCircleRadius);
  const auto enteredRadius = static_cast<unsigned>(info.Info.wRadius);
  // The drawn radius wins over the entered one: 500 and 300 give "500", 0 and 300 give "300", and
  // two zeros leave the label empty.
  if (drawnRadius != 0) {
    label.Format(L"%u", drawnRadius);
  } else if (enteredRadius != 0) {
    label.Format(L"%u", enteredRadius);
  }
  return label;
}

// The length is bounded by the field size, so a field filled to its last byte with no terminator
// is not read past its end. Callers pass sizeof the same field.
CString AnsiField(const char* field, size_t size) { return CString(CStringA(field, static_cast<int>(strnlen(field, size)))); }

CString BuildMarkerPopupHtml(const _tagMyMapInfo& info) {
  CString html;
  const CString picture = GetMarkerPicturePath(info.Info.nId);
  // The image element is added only when the picture file exists, so objects without one get a
  // popup of text alone.
  if (GetFileAttributesW(picture) != INVALID_FILE_ATTRIBUTES) {
    html.AppendFormat(L"<img weight=\"200\" height=\"100\" src=\"%s\"/> <br/>", picture.GetString());
  }
  html += L"<span class =\"b\">" + LangText(69102) + L":" + L"</span>" + GetAreaTypeName(info.Info.nAreaType) +
          L"<br/>";
  html += L"<span class =\"b\">" + LangText(39793) + L":" + L"</span>" +
          AnsiField(info.Info.szDesc, sizeof(info.Info.szDesc)) + L"<br/>";
  return html;
}

// The cast cuts towards zero and does not round: "22.5" gives 22500000, and "-0.0000019" gives -1.
int TruncatedMicroDegrees(const CString& degrees) { return static_cast<int>(_wtof(degrees) * 1000000.0); }

}  // namespace

// ---- User map objects -------------------------------------------------------------------------

void CDlgPaneMap::InsertMarkerNode(const _tagMyMapInfo& info, int kind, const CString& label, MarkerList& list) {
  // The node goes into the list before the map call because MAP_InsertMarker writes the marker
  // handle straight into it. That handle is what later deletes the marker, so it must stay with
  // the object.
  list.push_back({info, 0});
  MapMarkerNode& node = list.back();
  // Only the node's copy moves into map coordinates. The points below are therefore read from the
  // node, while name, colour and popup come from the untouched info.
  CGpsConvert::ConvertObjectToMap(&node.Info);
  MAP_InsertMarker(m_hMap, &node.nMarker);
  CStringA longitudes, latitudes;
  // An object without points sends two empty coordinate texts.
  if (!node.Info.Points.empty()) AreaPointsToText(node.Info, longitudes, latitudes);
  MAP_UpdateMarker(m_hMap, node.nMarker, kind, AnsiField(info.Info.szName, sizeof(info.Info.szName)),
                   CString(longitudes), CString(latitudes), info.Info.nAreaType,
                   AnsiField(info.Info.szColor, sizeof(info.Info.szColor)), BuildMarkerPopupHtml(info), label);
}

void CDlgPaneMap::InsertMarker(const _tagMyMapInfo* info, int selector, int) {
  if (info == nullptr) return;
  // Both lists are searched, so an id is shown once at most across areas and points. A second
  // insert with the same id is ignored and does not update the marker: to show a changed object,
  // delete the old marker first.
  for (const MarkerList* list : {&m_lstAreas, &m_lstPoints}) {
    for (const MapMarkerNode& node : *list) {
      if (node.Info.Info.nId == info->Info.nId) return;
    }
  }
  // Selector 0 files the marker under areas, any other value under points.
  InsertMarkerNode(*info, info->Info.nType, MarkerLabel(*info), selector == 0 ? m_lstAreas : m_lstPoints);
}

void CDlgPaneMap::InsertLineMarker(const _tagMyMapInfo* info) {
  // There is no id check here as in InsertMarker, so callers must not pass a line that is already
  // listed.
  if (info != nullptr) InsertMarkerNode(*info, MAP_OBJ_LINE, CString(), m_lstLines);
}

bool CDlgPaneMap::EraseMarker(MarkerList& list, int id, void* map) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->Info.Info.nId != id) continue;
    // The marker leaves the map before the node is erased, since the node holds its handle.
    MAP_DeleteMarker(map, it->nMarker);
    list.erase(it);
    return true;
  }
  return false;
}

void CDlgPaneMap::DeleteMarker(int id) {
  // The caller need not know which list holds the id; a miss in either has no effect.
  EraseMarker(m_lstAreas, id, m_hMap);
  EraseMarker(m_lstPoints, id, m_hMap);
}

void CDlgPaneMap::DeleteLineMarker(int id) { EraseMarker(m_lstLines, id, m_hMap); }

void CDlgPaneMap::DeleteAllMarkers(MarkerList& list) {
  for (const MapMarkerNode& node : list) MAP_DeleteMarker(m_hMap, node.nMarker);
  list.clear();
}

void CDlgPaneMap::ReloadMarkers(MarkerList& list, int selector) {
  // Emptying the list first is required: InsertMarker would otherwise skip the objects still
  // listed and leave their old markers in place.
  DeleteAllMarkers(list);
  CVMgrMyMapInfomation* store = CVMgrMyMapInfomation::GetInstance();
  for (const _tagMyMapInfo& info : selector == 0 ? store->CopyAreas() : store->CopyPoints()) {
    InsertMarker(&info, selector, 0);
  }
}

void CDlgPaneMap::ReloadLineMarkers() {
  // Cleared first, because InsertLineMarker would add a second marker for a line still listed.
  DeleteAllMarkers(m_lstLines);
  for (const _tagMyMapInfo& info : CVMgrMyMapInfomation::GetInstance()->CopyLines()) InsertLineMarker(&info);
}

// ---- Map callbacks ----------------------------------------------------------------------------

void CDlgPaneMap::OnClickMenuCB(int key, int item, int subItem, void* user) {
  // The click is posted, not handled here, so menus and modal windows run from the pane's message
  // queue once the map's callback has returned. Item and subitem share lParam as 16-bit words:
  // item 2 with subitem 3 travels as 0x00030002, and OnClickMenu splits it again.
  auto* pane = static_cast<CDlgPaneMap*>(user);
  if (pane == nullptr) return;
  ::PostMessageW(pane->GetSafeHwnd(), WM_MAP_CLICK_MENU, static_cast<WPARAM>(key),
                 MAKELPARAM(static_cast<WORD>(item), static_cast<WORD>(subItem)));
}

void CDlgPaneMap::OnMapMarkerCB(int event, const wchar_t* text1, const wchar_t* text2, const wchar_t* text3,
                                void* user) {
  auto* pane = static_cast<CDlgPaneMap*>(user);
  // Unlike menu clicks, marker events are handled inside the callback. The texts are copied into
  // CString arguments, which live until the handler returns.
  if (pane != nullptr) pane->OnMapMarkerEvent(event, text1, text2, text3);
}

void CDlgPaneMap::SetVehicleClickHandler(VehicleClickHandler handler, void* user) {
  m_pfnVehicleClick = handler;
  m_pVehicleClickUser = user;
}

// The meaning of the three texts depends on the event. Drawn shapes bring longitudes, latitudes
// and colour; 6 and 7 bring longitude, latitude and zoom; 8 brings the map type, a
// "longitude,latitude" pair and the zoom; 102 brings the vehicle key in the third text.
void CDlgPaneMap::OnMapMarkerEvent(int event, const CString& text1, const CString& text2, const CString& text3) {
  switch (event) {
    case MAP_OBJ_POINT:
    case MAP_OBJ_RECTANGLE:
    case MAP_OBJ_POLYGON:
    case MAP_OBJ_LINE:
    case MAP_OBJ_CIRCLE:
      EditDrawnObject(event, text1, text2, text3);
      return;
    case MAP_OBJ_SEARCH_AREA: {
      // The reset drops the previous area and also zeroes the colour field, so the text copied
      // below stays terminated even when strncpy fills all but the last byte.
      m_DrawnArea = _tagMyMapInfo{};
      m_DrawnArea.Info.nAreaType = MAP_OBJ_SEARCH_AREA;
      m_DrawnArea.Info.wCoordType = static_cast<uint16_t>(CConfigSelvoINI::GetInstance()->GetMapType());
      m_DrawnArea.SetPoints(CStringA(text1), CStringA(text2));
      const CStringA colour(text3.Left(9));
      strncpy(m_DrawnArea.Info.szColor, colour, sizeof(m_DrawnArea.Info.szColor) - 1);
      // Sent and not posted, so the parent's handler reads m_DrawnArea before another event can
      // replace it.
      if (CWnd* parent = GetParent()) parent->SendMessage(WM_MAP_AREA_DRAWN);
      return;
    }
    case 5:
      if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->ToggleMaximize();
      return;
    case 6:
      // The view has to be stored before the menu opens, because picking a type there leads to
      // SwitchMapType, which hands this view on for the restart.
      RememberView(text1, text2, text3);
      ShowMapTypeMenu();
      return;
    case 7:
      SaveMapCentre(text1, text2, text3);
      return;
    case 8: {
      const int comma = text2.Find(L',');
      // "113.5,22.5" splits into its two halves. With no comma, or with nothing before it, the
      // view remembered earlier stays.
      if (comma > 0) RememberView(text2.Left(comma), text2.Mid(comma + 1), text3);
      SwitchMapType(_wtoi(text1));
      return;
    }
    case 102: {
      // Key 0: a click elsewhere left no vehicle selected.
      const int key = _wtoi(text3);
      // Key 0 reaches the tip as well, but it never reaches the click handler.
      SetTipVehicle(key);
      if (key == 0 || m_pfnVehicleClick == nullptr) return;
      const MapVehicleEntry* entry = FindEntry(key);
      m_pLastClicked = entry;
      // A key without an entry still calls the handler, with vehicle id 0, and leaves
      // m_pLastClicked null.
      m_pfnVehicleClick(entry != nullptr ? entry->nVehicleId : 0, m_pVehicleClickUser);
      return;
    }
    default:
      return;
  }
}

// The marker point dialog and the my-map pane take a drawn object over; until
// they exist a drawn object is dropped and the drawing tool simply ends.
void CDlgPaneMap::EditDrawnObject(int event, const CString& lngList, const CString& latList, const CString& colour) {
  CDlgMarkerPoint dialog(this);
  if (event == MAP_OBJ_LINE) dialog.SetMode(CDlgMarkerPoint::MODE_LINE);
  dialog.SetFromMap(event, lngList, latList, colour);
  // Anything but IDOK ends here, before either the map or the stored objects have changed.
  if (RunMarkerDialog(dialog) != IDOK) return;
  const _tagMyMapInfo& object = dialog.GetObject();
  CDlgPaneMyMapInfo* myMap = CDlgPaneMyMapInfo::GetInstance();
  if (event == MAP_OBJ_LINE) {
    InsertLineMarker(&object);
    // The object goes either to the my-map pane, when there is one, or straight to the store; the
    // areas and points below follow the same pattern.
    if (myMap != nullptr) {
      myMap->AddLine(object);
    } else {
      CVMgrMyMapInfomation::GetInstance()->AddLine(object);
    }
    return;
  }
  // Points use selector 1 and the other shapes 0, matching the lists that ReloadMarkers fills.
  InsertMarker(&object, event == MAP_OBJ_POINT ? 1 : 0, 0);
  if (myMap != nullptr) {
    myMap->AddAreaOrPoint(object);
  } else if (event == MAP_OBJ_POINT) {
    CVMgrMyMapInfomation::GetInstance()->AddPoint(object);
  } else {
    CVMgrMyMapInfomation::GetInstance()->AddArea(object);
  }
}

INT_PTR CDlgPaneMap::RunMarkerDialog(CDlgMarkerPoint& dialog) { return dialog.DoModal(); }

// ---- Map centre -------------------------------------------------------------------------------

void CDlgPaneMap::SaveMapCentre(const CString& lng, const CString& lat, const CString& zoom) {
  if (ShowMsgTip(LangText(69433), L"", 1) != IDOK) return;
  uint8_t record[CUserMapConfig::kConfigSize] = {};
  const int32_t values[3] = {TruncatedMicroDegrees(lng), TruncatedMicroDegrees(lat), _wtoi(zoom)};
  // The first four bytes stay zero, and three 32-bit values follow. Longitude 113.5, latitude 22.5
  // and zoom 12 put 113500000 at offset 4, 22500000 at offset 8 and 12 at offset 12.
  memcpy(record + 4, values, sizeof(values));
  // The pane keeps one request handle at a time, so that of an earlier save is released before the
  // new call stores its own.
  if (m_hConfigRequest != nullptr) WIROX_MCReleaseHandle(m_hConfigRequest);
  m_hConfigRequest = nullptr;
  WIROX_MCSetUsrMapConfig(record, this, &CDlgPaneMap::SetUsrMapConfigCB, &m_hConfigRequest);
}

void CDlgPaneMap::SetUsrMapConfigCB(void* reply, void* user) {
  auto* pane = static_cast<CDlgPaneMap*>(user);
  const HWND hwnd = pane != nullptr ? pane->GetSafeHwnd() : nullptr;
  // A successful post passes ownership of the reply to OnSetUsrMapConfigReply. If there is no
  // window or the post fails, nobody else will release it, so it is released here; doing both
  // would release it twice.
  if (hwnd == nullptr || !::PostMessageW(hwnd, WM_MAP_CONFIG_REPLY, reinterpret_cast<WPARAM>(reply), 0)) {
    WIROX_MCReleaseMsg(reply);
  }
}

LRESULT CDlgPaneMap::OnSetUsrMapConfigReply(WPARAM wParam, LPARAM) {
  void* reply = reinterpret_cast<void*>(wParam);
  if (reply == nullptr) return 0;
  // Without a request handle the result is not reported, but the reply is still released below.
  if (m_hConfigRequest != nullptr) {
    // The result is read while the reply is still held, and its release comes last.
    const int result = WIROX_MCMsgGetResult(reply);
    ShowMsgTip(result == 0 ? LangText(69432) : GetErrorMessage(result), L"", 0);
    WIROX_MCReleaseHandle(m_hConfigRequest);
    m_hConfigRequest = nullptr;
  }
  WIROX_MCReleaseMsg(reply);
  return 0;
}

// ---- Map type ---------------------------------------------------------------------------------

// The view's centre moves into the coordinates the new map type draws in.
void CDlgPaneMap::KeepViewForRestart(int fromSystem, int toSystem) {
  // RememberView stores only zooms above 0, so without a remembered view nothing is kept.
  if (m_nViewZoom <= 0) return;
  double lng = _wtof(m_strViewLng), lat = _wtof(m_strViewLat);
  // Conversion is needed only when the two map types differ in coordinate system; otherwise the
  // centre passes through unchanged.
  if (fromSystem != toSystem) CGpsConvert::ConvertPoint(fromSystem, lng, lat, toSystem, &lng, &lat);
  CString lngText, latText;
  // %f writes six decimals, so 113.5 is kept as "113.500000", the same resolution as
  // micro-degrees.
  lngText.Format(L"%f", lng);
  latText.Format(L"%f", lat);
  CRestartResume::KeepView(lngText, latText, m_nViewZoom);
}

void CDlgPaneMap::RememberView(const CString& longitude, const CString& latitude, const CString& zoom) {
  // An incomplete report is dropped whole, so the three stored values belong to the same view.
  if (longitude.IsEmpty() || latitude.IsEmpty() || _wtoi(zoom) <= 0) return;
  m_strViewLng = longitude;
  m_strViewLat = latitude;
  m_nViewZoom = _wtoi(zoom);
}

void CDlgPaneMap::ShowMapTypeMenu() {
  CMenu resource;
  if (!resource.LoadMenu(kMapTypeMenuResource)) return;
  CMenu* popup = resource.GetSubMenu(kMapTypeSubMenu);
  if (popup == nullptr) return;
  while (popup->GetMenuItemCount() > 0) popup->DeleteMenu(0, MF_BYPOSITION);
  // The resource serves only as a holder: its own items are removed above and the list from
  // CMenuManager takes their place.
  CMenuManager::GetInstance()->AddMapTypeItems(popup);
  CPoint cursor;
  GetCursorPos(&cursor);
  // The popup belongs to the local resource menu and is destroyed with it, which is fine because
  // this call blocks until the menu closes. The pane is the owner, so the choice arrives in
  // OnCommand.
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

BOOL CDlgPaneMap::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Menu ids are translated to the type numbers the configuration uses, which are 0, 1 and 3;
  // other commands go on to the base class.
  switch (LOWORD(wParam)) {
    case ID_MAP_TYPE_WEB:
      SwitchMapType(0);
      return TRUE;
    case ID_MAP_TYPE_LOCAL:
      SwitchMapType(1);
      return TRUE;
    case ID_MAP_TYPE_CUSTOM:
      SwitchMapType(3);
      return TRUE;
    default:
      return CDlgSkinPane::OnCommand(wParam, lParam);
  }
}

void CDlgPaneMap::SwitchMapType(int type) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // Choosing the current type ends here, without a question or a restart.
  if (type == config->GetMapType()) return;
  if (config->GetMapType() == 1 && MAP_IsInstallMapInfo() == 1) OfferMapInfoDownload(27081);
  // Nothing has been saved up to this point, so declining leaves the map type and the session as
  // they were.
  if (ShowMsgTip(LangText(39054), L"", 1) != IDOK) return;
  // Read before SetMapType, because the same call is made again below to get the system that goes
  // with the new type.
  const int oldSystem = CGpsConvert::GetCurrentCoordType();
  config->SetMapType(type);
  CDlgPaneDev* devices = CDlgPaneDev::GetInstance();
  int channel = 0;
  CVehicleBase* selected = devices != nullptr ? devices->GetSelectedVehicle(&channel) : nullptr;
  // Ticked vehicles and the selected one are handed over for the restart; without a device pane
  // the list is empty and the id is 0.
  CRestartResume::Keep(devices != nullptr ? devices->GetTickedVehicleIds() : std::vector<int>{},
                       selected != nullptr ? selected->GetId() : 0);
  KeepViewForRestart(oldSystem, CGpsConvert::GetCurrentCoordType());
  // The restart flag is set before the close is requested. The close is posted, so this method and
  // the map callback or menu command that called it can finish before the main window starts to
  // shut down.
  CVekClientApp::GetInstance()->SetRestart(1);
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) {
    main->KeepTrackVehicleForRestart();
    main->PostMessage(WM_CLOSE);
  }
}

// ---- Click menus ------------------------------------------------------------------------------

LRESULT CDlgPaneMap::OnClickMenu(WPARAM wParam, LPARAM lParam) {
  const int key = static_cast<int>(wParam);
  const MapVehicleEntry* entry = FindEntry(key);
  // The click was posted, so its entry may have gone by now; it is then ignored.
  if (entry == nullptr) return 0;
  const int item = LOWORD(lParam);
  const int subItem = HIWORD(lParam);
  CVehicleBase* vehicle = VehicleOf(*entry);
  // An entry with a vehicle gets the vehicle menu, and only if its main device is a recorder. The
  // alarm menu is tried only when no vehicle stands behind the entry.
  if (vehicle != nullptr) {
    CDevBase* device = vehicle->GetMainDevice();
    if (device != nullptr && device->IsRecorderType()) OnVehicleMenu(item, subItem, vehicle);
  } else if (IsAlarmIconKey(key)) {
    OnAlarmVehicleMenu(item, key);
  }
  return 0;
}

void CDlgPaneMap::OnVehicleMenu(int item, int subItem, CVehicleBase* vehicle) {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  switch (item) {
    case 0:
      // Layout 1 is changed to 3 before any video opens, even if the vehicle then turns out to
      // have no video device.
      if (CLayoutMgr::GetInstance()->GetLayout() == 1) CLayoutMgr::GetInstance()->SetLayout(3, 0);
      if (vehicle->HasVideoDevice()) OpenVehicleVideo(vehicle, subItem);
      return;
    case 1:
      StartVehicleVoice(vehicle, CDlgVoIP::KIND_TALKBACK, CVoiceMonitor::kDefaultAudio);
      return;
    case 2:
      // Subitem 0 picks the default audio and the others are channels counted from one: subitem 1
      // listens to channel 0, subitem 3 to channel 2.
      StartVehicleVoice(vehicle, CDlgVoIP::KIND_MONITOR, subItem == 0 ? CVoiceMonitor::kDefaultAudio : subItem - 1);
      return;
    case 3:
      if (main != nullptr && vehicle->HasVideoDevice()) main->StartDevSnapshot(vehicle->GetMainDevId(), subItem);
      return;
    case 4:
    case 5:
      // Item 4 addresses the device at index 1 and item 5 the one at index 2.
      OnDeviceMenu(subItem, vehicle, item == 4 ? 1 : 2);
      return;
    default:
      return;
  }
}

// Talk-back and listening go to the vehicle's last device, in the voice pane.
void CDlgPaneMap::StartVehicleVoice(CVehicleBase* vehicle, int kind, int channel) {
  CDevBase* last = vehicle->GetLastDevice();
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (last == nullptr || main == nullptr) return;
  if (CDlgVoIP* voice = main->ShowVoicePane()) voice->StartVoice(last->GetDevId(), kind, channel);
}

// Information, parameters, upgrade, and the control commands the device is
// able to take: 3 and 4 (oil circuit) with its first control capability, 5
// and 6 (power) with its second. The tree sends them to this vehicle's device,
// not to the vehicle selected in the tree.
void CDlgPaneMap::OnDeviceMenu(int subItem, CVehicleBase* vehicle, int deviceIndex) {
  CDevBase* device = vehicle->GetDeviceAt(deviceIndex);
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (device == nullptr) return;
  // This range returns here whatever the outcome, so control commands need the device tree but not
  // the main window.
  if (subItem >= 3 && subItem <= 6) {
    const bool able = subItem <= 4 ? device->HasModule1() != 0 : device->HasModule2() != 0;
    CDlgPaneDev* tree = CDlgPaneDev::GetInstance();
    // The command number is the subitem less 2, so subitems 3 to 6 send commands 1 to 4. A device
    // without the matching capability gets nothing.
    if (able && tree != nullptr) tree->SendControlCommandTo(vehicle, deviceIndex, subItem - 2, 0);
    return;
  }
  if (main == nullptr) return;
  if (subItem == 0) main->ShowDevInfo(device);
  if (subItem == 1) ShowDevParamConfig(device, 0);
  if (subItem == 2) {
    main->ShowEquipmentPromoteDlg();
    main->AddEquipmentPromoteDevices(CmdWindow::KIND_DEVICE, device->GetDevId());
  }
}

void CDlgPaneMap::OpenVehicleVideo(CVehicleBase* vehicle, int channel) {
  const bool mainStream = CConfigSelvoINI::GetInstance()->GetDragMainStream() != 0;
  const int id = vehicle->GetId();
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  if (preview == nullptr) return;
  if (CDlgPaneView* grid = preview->GetCurrentPane()) {
    int window = -1;
    // A channel already open in the current pane is not opened twice; the user is told its window
    // number instead.
    if (grid->FindChannelWindow(id, channel, mainStream, &window)) {
      CString tip;
      tip.Format(LangText(16047), window);
      ShowMsgTip(tip, L"", 0);
      return;
    }
    // A non-zero result ends the work here. Zero falls through to CoverSelectedPreviewWindow, as
    // does a preview without a current pane.
    if (grid->OpenChannel(id, channel, mainStream, -1, 0) != 0) return;
  }
  CoverSelectedPreviewWindow(id, channel, mainStream);
}

// ---- Alarm icons ------------------------------------------------------------------------------

void CDlgPaneMap::OnAlarmVehicleMenu(int item, int key) {
  CWnd* parent = GetParent();
  if (parent == nullptr) return;
  // Items 0 and 1 act on the clicked icon: its key goes to the parent, which looks up the alarm's
  // position by it.
  if (item == 0) parent->SendMessage(WM_MAP_ALARM_DISPATCH, static_cast<WPARAM>(key));
  if (item == 1) parent->SendMessage(WM_MAP_ALARM_RESOURCES, static_cast<WPARAM>(key));
  if (item != 2 && item != 3) return;
  // Items 2 and 3 take the event pane's newest alarm, not the clicked icon's;
  // a copy, as the modal windows below let alarms come and go.
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  const _GPSVehicleAlarm* newest = events != nullptr ? events->GetAlarm(0) : nullptr;
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (newest == nullptr || main == nullptr) return;
  const _GPSVehicleAlarm alarm = *newest;
  // Item 3 dispatches for an alarm of any type, while item 2 opens a picture window for two types
  // only and does nothing for the rest.
  if (item == 3) {
    main->DispatchToAlarm(alarm, this);
  } else if (alarm.sAlarmType == kAlarmTypeAdasAttachment) {
    main->ShowAlarmPicture(&alarm);
  } else if (alarm.sAlarmType == kAlarmTypePictures) {
    main->ShowAlarmInPicWindow(alarm);
  }
}

// The dispatch window for one vehicle at its last position.
LRESULT CDlgPaneMap::OnOpenVehicleDispatch(WPARAM wParam, LPARAM) {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgSendCMD* dispatch = main != nullptr ? main->GetSendCmdDlg() : nullptr;
  if (dispatch == nullptr) return 0;
  // This is reset even when the window is already on screen, whereas the position and vehicle are
  // set only when it is opened here.
  dispatch->SetUseCommandId(0);
  if (dispatch->IsWindowVisible()) return 0;
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(static_cast<int>(wParam));
  const _GPSVehicleState* state = vehicle != nullptr ? vehicle->GetGpsState() : nullptr;
  // An unknown vehicle, or one without a GPS state, has no position to dispatch to, so the window
  // stays closed.
  if (state == nullptr) return 0;
  main->ShowDispatchAt(state->Gps.nLongitude, state->Gps.nLatitude, {vehicle->GetMainDevId()});
  return 0;
}

// A key counts as an alarm icon only as long as the alarm manager still finds an alarm under it.
bool CDlgPaneMap::IsAlarmIconKey(int key) const { return CAlarmMarkerManager::GetInstance()->FindAlarmByKey(key) != nullptr; }

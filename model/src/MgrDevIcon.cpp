#include "MgrDevIcon.h"

#include <afxcmn.h>

#include "ConfigSelvoINI.h"
#include "GpsStateRules.h"
#include "VehicleBase.h"

namespace {

constexpr uint32_t kIoBitsWord1 = 0xFFu << 20;
constexpr uint32_t kIoBitsWord3 = 0xFFFu << 16;
constexpr uint32_t kStoppedBit = 1u << 13;
constexpr uint32_t kAccBit = 1u << 1;
constexpr int kParkedAccOnSeconds = 180;
constexpr COLORREF kMaskWhite = RGB(255, 255, 255);
constexpr int kIconTypes = 16;
// With the Wi-Fi option on, an icon-type-1 vehicle on a Wi-Fi link shows the pictures of type 16.
constexpr int kWifiCapableIconType = 1;
constexpr uint32_t kWifiNetworkType = 1;
constexpr int kWifiIconType = 16;

}  // namespace

int CMgrDevIcon::ClassifyVehicle(CVehicleBase* vehicle, int hasAlarmText) {
  if (!vehicle->IsOnline()) return ICON_OFFLINE;
  const _GPSVehicleGps& gps = vehicle->GetGpsState()->Gps;
  const uint32_t status1 = static_cast<uint32_t>(gps.nStatus[0]);
  const uint32_t status3 = static_cast<uint32_t>(gps.nStatus[2]);
  if (CConfigSelvoINI::GetInstance()->GetIoNameEnable() && ((status1 & kIoBitsWord1) || (status3 & kIoBitsWord3))) {
    return ICON_IO;
  }
  if (hasAlarmText || vehicle->IsIoActive()) return ICON_ALARM;
  if (!GpsStateRules::IsPositionUsable(gps)) return ICON_NO_POSITION;
  if (!(status1 & kStoppedBit)) return ICON_ONLINE;
  if (!(status1 & kAccBit)) return ICON_STOP_ACC_OFF;
  return gps.nParkTime <= kParkedAccOnSeconds ? ICON_ONLINE : ICON_STOP_ACC_ON;
}

// The server's icon type picks one of the loaded sets; a type without one
// takes the first, never an image of another kind.
int CMgrDevIcon::GetVehicleImage(CVehicleBase* vehicle) {
  static const int showWifi = CConfigSelvoINI::GetInstance()->IsShowWifiIcon();
  int iconType = vehicle->GetIconType();
  if (iconType < 1 || iconType > kIconTypes) iconType = 1;
  if (showWifi && iconType == kWifiCapableIconType) {
    const uint32_t networkType = (vehicle->GetGpsState()->Gps.uHeading >> 12) & 0xF;
    if (networkType == kWifiNetworkType) iconType = kWifiIconType;
  }
  return FIRST_VEHICLE_IMAGE + (iconType - 1) * IMAGES_PER_ICON_TYPE + vehicle->GetIconStateNumber();
}

int CMgrDevIcon::GetVehicleListImage(CVehicleBase* vehicle) {
  static const int images[] = {3, 1, 0, 2, 10, 9, 11};
  const int state = vehicle->GetIconStateNumber();
  return state >= 0 && state <= ICON_IO ? images[state] : -1;
}

int CMgrDevIcon::GetChannelImage(int recordAsked, int recording, int shown) {
  if (recordAsked) return recording ? 7 : 9;
  return shown ? 8 : 5;
}

std::vector<CString> CMgrDevIcon::GetTreeImageFiles(const CString& folder) {
  std::vector<CString> files;
  files.push_back(folder + L"root.bmp");
  for (int i = 0; i < 4; ++i) files.push_back(folder + L"group.bmp");
  files.push_back(folder + L"chn_normal.bmp");
  files.push_back(folder + L"chn_alarm.bmp");
  files.push_back(folder + L"chn_recording.bmp");
  files.push_back(folder + L"chn_videoing.bmp");
  for (int i = 0; i < 6; ++i) files.push_back(folder + L"chn_record_faild.bmp");
  static const wchar_t* const states[] = {L"%s%d_alarm.bmp",     L"%s%d_offline.bmp",    L"%s%d_online.bmp",
                                          L"%s%d_parkaccon.bmp", L"%s%d_stopaccoff.bmp", L"%s%d_stopaccon.bmp",
                                          L"%s%d_IOName.bmp",    L"%s%d_parkaccon.bmp",  L"%s%d_parkaccon.bmp",
                                          L"%s%d_parkaccon.bmp"};
  for (int type = 1; type <= kIconTypes; ++type) {
    for (const wchar_t* pattern : states) {
      CString file;
      file.Format(pattern, static_cast<const wchar_t*>(folder), type);
      files.push_back(file);
    }
  }
  return files;
}

namespace {

// Tree images go into an image list; an image that cannot be loaded becomes a
// blank one of the mask colour, which draws as nothing.
class CImageListTarget : public ITreeImageTarget {
 public:
  explicit CImageListTarget(CImageList* list) : m_pList(list) {}

  int AddBitmapFile(const CString& path, COLORREF mask) override {
    return CMgrDevIcon::AddBitmapFile(path, mask, m_pList);
  }

  void AddPlaceholder(COLORREF mask) override {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(m_pList->GetSafeHandle(), &cx, &cy);
    HDC screen = GetDC(nullptr);
    HBITMAP blank = CreateCompatibleBitmap(screen, cx, cy);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, blank);
    HBRUSH brush = CreateSolidBrush(mask);
    const RECT all = {0, 0, cx, cy};
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    m_pList->Add(blank, mask);
    DeleteObject(blank);
  }

 private:
  CImageList* m_pList;
};

}  // namespace

int CMgrDevIcon::AddBitmapFile(const CString& path, COLORREF mask, CImageList* list) {
  if (list == nullptr) return 0;
  HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (bitmap == nullptr) return 0;
  ImageList_AddMasked(list->GetSafeHandle(), bitmap, mask);
  DeleteObject(bitmap);
  return 1;
}

void CMgrDevIcon::LoadTreeImages(CImageList* list, const CString& folder) {
  if (list == nullptr) return;
  CImageListTarget target(list);
  LoadTreeImages(&target, folder);
}

void CMgrDevIcon::LoadTreeImages(ITreeImageTarget* target, const CString& folder) {
  if (target == nullptr) return;
  for (const CString& file : GetTreeImageFiles(folder)) {
    if (!target->AddBitmapFile(file, kMaskWhite)) target->AddPlaceholder(kMaskWhite);
  }
}

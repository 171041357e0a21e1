// The device-icon operations: a vehicle's icon state and the image indexes
// of the tree image list.
#pragma once

#include <atlstr.h>
#include <windows.h>

#include <vector>

class CVehicleBase;

// Where the tree images go: one image per call, in order.
class CImageList;

class ITreeImageTarget {
 public:
  virtual ~ITreeImageTarget() = default;
  // 1 when the bitmap file was loaded and added with the mask colour.
  virtual int AddBitmapFile(const CString& path, COLORREF mask) = 0;
  // Keeps the place of an image that could not be loaded.
  virtual void AddPlaceholder(COLORREF mask) = 0;
};

class CMgrDevIcon {
 public:
  enum {
    ICON_ALARM = 0, ICON_OFFLINE, ICON_ONLINE, ICON_NO_POSITION, ICON_STOP_ACC_OFF, ICON_STOP_ACC_ON, ICON_IO
  };
  enum { TREE_IMAGE_COUNT = 175, FIRST_VEHICLE_IMAGE = 15, IMAGES_PER_ICON_TYPE = 10 };

  static int ClassifyVehicle(CVehicleBase* vehicle, int hasAlarmText);
  static int GetVehicleImage(CVehicleBase* vehicle);
  static int GetVehicleListImage(CVehicleBase* vehicle);
  // A channel asked to record shows 7 while it records and 9 when it does not; otherwise 8 when shown, else 5.
  static int GetChannelImage(int recordAsked, int recording, int shown);
  static std::vector<CString> GetTreeImageFiles(const CString& folder);
  static void LoadTreeImages(ITreeImageTarget* target, const CString& folder);
  // Fills a tree's image list from the bitmaps of `folder`.
  static void LoadTreeImages(CImageList* list, const CString& folder);
  // 1 when the bitmap file was loaded and added to the list with the mask colour.
  static int AddBitmapFile(const CString& path, COLORREF mask, CImageList* list);
};

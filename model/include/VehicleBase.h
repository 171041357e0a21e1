// One vehicle of the fleet: its server record, the devices fitted to it (not
// owned), the state it shows, its icon state and the texts drawn from them.
#pragma once

#include <afx.h>
#include <atlstr.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "DevBase.h"
#include "DeviceSlots.h"
#include "DevStatus.h"
#include "GpsRecords.h"
#include "MutexLock.h"

// The icon state with the status texts it was computed from.
struct CVehicleIconState {
  int nIconState = -1;
  CString strStatus;
  CString strAlarm;
  CString strExtra;
};

// The status texts and the registry owner index live with the status texts
// and the registries; they are wired in once at start-up.
struct CVehicleModelLinks {
  void (*FormatVehicleStatus)(const _GPSVehicleGps* state, CDevBase* device, CString& status, CString& alarm,
                              CString& extra, bool withTemperatures) = nullptr;
  int (*CheckStateAlarms)(const _GPSVehicleGps* state, CVehicleBase* vehicle, int alarm, CString* text,
                          int flags) = nullptr;
  int (*FormatChannelAlarmText)(CVehicleBase* vehicle, int status1, int status3, CString* out, int a,
                                int b) = nullptr;
  void (*SetOwner)(int devId, CVehicleBase* vehicle) = nullptr;
  // The IDNO of a vehicle the registry indexes has changed.
  void (*IdnoChanged)(CVehicleBase* vehicle) = nullptr;
};

class CVehicleBase : public CObject {
 public:
  using DeviceList = std::list<CDevBase*>;
  enum { CHANGE_ICON = 0, CHANGE_ONLINE = 1, CHANGE_STATE = 2, CHANGE_RECOMPUTE_ICON = 3 };
  enum { EXT_260 = 260, EXT_24 = 24, EXT_512 = 512, EXT_276 = 276 };
  struct ExtInfo260 { uint8_t data[EXT_260]; };
  struct ExtInfo24 { uint8_t data[16]; uint64_t value; };
  struct ExtInfo276 { uint8_t data[EXT_276]; };

  static void SetModelLinks(const CVehicleModelLinks& links);

  CVehicleBase();
  ~CVehicleBase() override;
  CVehicleBase(const CVehicleBase&) = delete;
  CVehicleBase& operator=(const CVehicleBase&) = delete;

  // Identity, record and texts.
  virtual const _GPSVehicleInfo* GetVehicleInfo();
  virtual void SetVehicleInfo(const _GPSVehicleInfo* info);
  virtual void ApplyInfoChange(const _GPSVehicleInfoChange* change);
  virtual void SetOnline(int online);
  virtual int IsOnline();
  virtual CString GetName();
  virtual CString GetMainDevIdnoText();
  virtual const char* GetIdno();
  virtual int GetId();
  virtual int GetChannelCount();
  virtual CString GetChannelName(int n);
  virtual CString GetMainDevSimText();
  virtual int GetDevType();
  virtual int GetDevSubType();
  virtual int GetIconType();
  virtual int GetGroupId();
  virtual void SetGroupId(int groupId);
  virtual CString GetRemark();
  virtual CString GetIoName(int n);
  virtual int GetIoCount();
  virtual CString GetTempSensorName(int n);
  virtual CString GetDriverName();
  virtual CString GetDriverPhone();
  virtual int GetMainDevProtocol();
  virtual int GetMainDevFactoryType();
  virtual int IsMainDevSpecialModel();
  virtual void SetProtocol(uint8_t protocol);

  // Status, position and state.
  virtual int UpdateStatus(const _GPSVehicleState* state, int checkNewer);
  virtual const _GPSVehicleState* GetGpsState();
  virtual DWORD* GetGpsTime(DWORD* out);
  virtual CString GetGpsTimeText();
  virtual int HasGpsTime();
  virtual int IsGpsUpdated();
  virtual void ClearGpsUpdated();
  virtual int IsGpsValid();
  virtual _GPSVehicleState* GetStatusRecord();
  virtual void SetMapPosition(uint8_t mapValid, uint8_t mapType, int lng, int lat);
  virtual int IsFullStatus();
  virtual int HasAlarm();
  virtual void SetAddressText(const CString& text);
  virtual void SetAddressText2(const CString& text);
  virtual CString GetPositionText();
  virtual CString GetPositionText2();
  virtual CString GetStateText();
  virtual int IsAddressPending();
  virtual void SetAddressPending(int pending);
  virtual void OnAddressResult(int ok);
  virtual int CheckStateAlarms(int alarm, CString* text, int flags);
  virtual int FormatChannelAlarmText(CString* out);
  virtual int HasDeviceOfflineTooLong();
  virtual int IsOfflineTooLong(DWORD* packedTime, int* seconds);
  virtual int GetPayState();
  virtual void GetPayStateDays(int* state, int* days);
  virtual int IsPayExpired();
  virtual CString GetVehicleColor();
  virtual CString GetVehicleBand();
  virtual CString GetVehicleType();
  virtual CString GetVehicleUse();
  virtual CString GetVehicleCompany();
  virtual CString GetText1();
  virtual void SetText1(const CString& text);
  virtual CString GetText2();
  virtual void SetText2(const CString& text);
  virtual CString GetText3();
  virtual void SetText3(const CString& text);
  virtual CString GetText4();
  virtual void SetText4(const CString& text);
  virtual CString GetText5();
  virtual void SetText5(const CString& text);
  virtual ExtInfo260 GetExtInfo260();
  virtual void SetExtInfo260(ExtInfo260 info);
  virtual ExtInfo24 GetExtInfo24();
  virtual void SetExtInfo24(ExtInfo24 info);
  virtual uint8_t* GetExtInfo512();
  virtual void SetExtInfo512(const void* info);
  virtual ExtInfo276 GetExtInfo276();
  virtual void SetExtInfo276(ExtInfo276 info);
  virtual void SetDeviceList(const DeviceList& devices);

  // Capabilities over the devices.
  virtual int HasVideoDevice();
  virtual int HasChannels();
  virtual int HasModule6();
  virtual int HasModule8();
  virtual int HasModule3();
  virtual int MainDevHasModule1();
  virtual int MainDevHasModule2();
  virtual int HasModule4();
  virtual int MainDevHasModule7();
  virtual int MainDevHasChannel(int channel);
  virtual int MainDevHasIo(int io);
  virtual int MainDevHasIo2(int io);
  virtual int HasModule9();
  virtual int HasModule9B();
  virtual CDevBase* FindVideoDevice();
  virtual CDevBase* FindModule5Device();
  virtual CDevBase* FindModule6Device();
  virtual CDevBase* FindModule8Device();
  virtual CDevBase* FindModule3Device();
  virtual CDevBase* FindModule1Device();
  virtual CDevBase* FindModule2Device();
  virtual CDevBase* FindModule4Device();
  virtual CDevBase* FindModule7Device();
  virtual int CheckVideoAllowed(int* reason);

  // Call these two without holding the vehicle's lock: an indexed vehicle is
  // re-keyed in its registry when its IDNO changes.
  void SetIdno(const char* idno);
  // The IDNO as the record holds it, read under the vehicle lock.
  std::string CopyIdno();
  // The same into a field of the record's width, not always terminated.
  void CopyIdno(char (&field)[sizeof(_GPSVehicleInfo::szIDNO)]);
  bool HasIdno(std::string_view idno);
  // Applies a status record if the vehicle holds this IDNO: the IDNO is
  // checked and the record applied under one hold of the vehicle lock. False
  // (nothing applied) when it holds another. *wasOnline, when asked for, gets
  // whether the vehicle was online before the record.
  bool UpdateStatusIfIdno(std::string_view idno, const _GPSVehicleState& state, int checkNewer, int* wasOnline);
  // Called by the registry that indexes the vehicle by its IDNO.
  void SetIndexed();
  // The hash of the display name (CStringKeyHash), without a copy of it.
  size_t GetNameHash();
  void AddDevice(CDevBase* device);
  // AddDevice for a registry that indexes the device's owner itself.
  void FitDevice(CDevBase* device);
  int GetDeviceCount();
  CDevBase* GetDeviceAt(int n);
  void CopyDeviceList(DeviceList& out);
  CDevBase* GetMainDevice();
  int GetMainDevId();
  const char* GetMainDevIdno();
  CDevBase* GetGpsDevice();
  CDevBase* GetLastDevice();
  CDevBase* GetLastNonVideoDevice();
  int DevicesAgreeOnVideo();
  CDevBase* FindDevice(const int* devId);
  CDevBase* FindDeviceByIdno(const char* idno);
  CDevBase* FindDeviceByChannel(int channel);
  int HasRecorderDevice();
  CDevBase* GetNoDevice();
  void SetTextById(int key, CString text);
  CString GetTextById(int key);

  // A copy of the shown state taken under the vehicle lock.
  void CopyGpsState(_GPSVehicleState& out);
  int TestChangeFlag(int bit);
  void SetChangeFlag(int bit, int on);
  void OnDeviceOnlineChanged(CDevBase* device, int online);
  // Readers off the UI thread look at the fitted devices' online flags under
  // this lock, so the devices change them under it too.
  CMutexLock* GetDeviceLock() { return &m_Lock; }
  CVehicleIconState GetIconState();
  // The icon state's number alone, without copying its texts.
  int GetIconStateNumber();
  int SetUpdateState(int state);
  int GetUpdateState();
  void SetIoActive(int active);
  int IsIoActive();
  int IsLastRequestedPosition(int lng, int lat);
  void SetLastRequestedPosition(int lng, int lat);
  int GetAddressFailures();
  int HasNoAddressFailures();
  void SetMonitorEntry(void* entry);
  void* GetMonitorEntry();

 private:
  // Lock held: the icon state with its texts, worked out now; its number is kept.
  CVehicleIconState ComputeIconState();
  // Lock held: the kept icon number, worked out again when its inputs changed.
  int CurrentIconStateNumber();
  struct TextExtras;
  struct RareBlocks;

  CDevBase* FindFirstDevice(int (CDevBase::*test)());
  int AnyDevice(int (CDevBase::*test)());
  const _GPSVehicleGps* ShownGps(int* useTimeOf);
  const _GPSVehicleGps* ShownGpsLocked(int* useTimeOf);
  _GPSVehicleGps AlarmGps();
  int ApplyStatusLocked(const _GPSVehicleState& state, int checkNewer);
  // Vehicle lock held.
  const CString& NameLocked();
  void FitDeviceLocked(CDevBase* device);
  CString DecodeText(size_t offset, size_t width, int maxChars = 32);
  bool IsDvsLayout();
  CString GetTextAt(int n);
  void SetTextAt(int n, const CString& text);
  RareBlocks& Rare();
  TextExtras& Texts();
  const TextExtras* TextsIfAny() const;
  CString ExtraText(CString TextExtras::*field);
  void ReindexIfIdnoChanged(const char (&before)[sizeof(_GPSVehicleInfo::szIDNO)]);

  std::atomic<int> m_nUpdateState{0};
  _GPSVehicleInfo m_Info;
  std::atomic<int> m_nAddressPending{0};
  std::atomic<DWORD> m_dwPendingTick{0};
  std::atomic<int> m_nAddressFailures{0};
  std::atomic<int> m_nLastLng{0};
  std::atomic<int> m_nLastLat{0};
  CDevStatus m_Status;
  CMutexLock m_Lock;
  CDeviceSlots m_lstDevice;
  // Blocks and texts that few vehicles have (the address texts among them) are
  // made when first set; all of them are guarded by m_Lock.
  std::unique_ptr<RareBlocks> m_pRare;
  std::atomic<void*> m_pMonitorEntry{nullptr};
  std::atomic<int> m_nIoActive{0};
  std::atomic<DWORD> m_dwAddressTick{0};
  std::atomic<uint32_t> m_uChangeFlags{0};
  std::atomic<bool> m_bIndexed{false};
  CString m_strName;
  std::atomic<CDevBase*> m_pMainDevice{nullptr};
  // The icon state's texts are made when asked for; only what every icon
  // needs is kept. -1: not worked out yet.
  int m_nIconState = -1;
  bool m_bIconAlarm = false;
};

int GetDeviceAttrIndex(const CString& name);
CString BuildVehicleDisplayName(const _GPSVehicleInfo& info);
void MergeVehicleInfoChange(_GPSVehicleInfo& info, const _GPSVehicleInfoChange& change);

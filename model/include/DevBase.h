// One terminal fitted to a vehicle: its server record, its own GPS state,
// number maps of its channels and inputs, and its capability answers.
#pragma once

#include <afx.h>
#include <atlstr.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "DevNumberMaps.h"
#include "DevStatus.h"
#include "GpsRecords.h"

class CVehicleBase;

class CDevBase : public CObject {
 public:
  CDevBase();
  ~CDevBase() override;
  CDevBase(const CDevBase&) = delete;
  CDevBase& operator=(const CDevBase&) = delete;

  virtual CString GetVehicleName();
  virtual CString GetIdnoText();
  virtual const char* GetStatusKey();
  virtual int GetDevId();
  virtual int GetChannelCount();
  virtual CString GetChannelName(int n);
  virtual CString GetSimText();
  virtual int GetDevType();
  virtual int GetDevSubType();
  virtual CString GetIoName(int n);
  virtual int GetIoCount();
  virtual CString GetTempSensorName(int n);
  virtual CString GetVehicleColor();
  virtual CString GetVehicleBand();
  virtual CString GetVehicleType();
  virtual CString GetVehicleUse();
  virtual CString GetVehicleCompany();
  virtual CString GetDevText();
  virtual int UpdateStatus(const _GPSVehicleState* state, int checkNewer);
  virtual _GPSVehicleState* GetGpsState();
  virtual int IsGpsUpdated();
  virtual void ClearGpsUpdated();
  virtual int IsGpsValid();
  virtual _GPSVehicleState* GetStatusRecord();
  virtual void SetMapPosition(uint8_t valid, uint8_t mapType, int lng, int lat);
  virtual int IsFullStatus();
  virtual int IsOnline();
  virtual void SetOnline(int online);
  virtual void SetFlag1(int on);
  virtual int IsFlag1();
  virtual void SetFlag2(int on);
  virtual int IsFlag2();
  virtual void SetFlag3(int on);
  virtual int IsFlag3();
  virtual void SetFlag4(int on);
  virtual int IsFlag4();
  virtual void SetNoteText(CString text);
  virtual CString GetNoteText();
  virtual int QueryZero(int);
  virtual int IsOfflineTooLong();
  virtual int GetOfflineInfo(DWORD* packedTime, int* seconds);
  virtual int GetPayState();
  virtual void GetPayStateDays(int* state, int* days);
  virtual int IsPayExpired();
  virtual void SetUserValue(int value);
  virtual int GetUserValue();
  virtual int GetProtocol();
  virtual int IsProtocolType1();
  virtual int GetFactoryType();
  virtual void SetFactoryType(uint8_t type);
  virtual int IsSpecialModel();
  virtual void SetProtocol(uint8_t protocol);
  virtual void SetAddressText(CString text);
  virtual void SetAddressText2(CString text);
  virtual CString GetPositionText();
  virtual CString GetPositionText2();
  virtual int IsAddressPending();
  virtual void SetAddressPending(int pending);
  virtual void OnAddressResult(int ok);
  virtual const char* GetIdno();
  virtual const char* GetSim();
  virtual const char* GetVehicleIdno();
  virtual int IsMainDevice();
  virtual int HasVideo();
  virtual int HasModule5();
  virtual int HasModule6();
  virtual int HasModule8();
  virtual int HasModule3();
  virtual int HasModule1();
  virtual int HasModule2();
  virtual int HasModule4();
  virtual int HasModule7();
  virtual int HasChannel(int channel);
  virtual int HasIo(int io);
  virtual int HasIo2(int io);
  virtual int HasModule9();
  virtual int HasReservedModule();
  virtual CString GetIoNameText(int n);
  virtual int GetIoNameCount();
  virtual CString GetDriverName();
  virtual CString GetDriverPhone();

  _GPSDeviceInfo* GetDevInfo();
  // Byte 259 of the device record: the kind of storage the device carries.
  int GetSubKind() { return GetDevInfo()->ucDiskType; }
  // A registered device whose IDNO changes here is re-keyed in the registry.
  void SetDevInfo(const _GPSDeviceInfo& info);
  // Called by the registry once the device is registered.
  void SetIndexed();
  void BuildMaps();
  int GetChannelMapValue(unsigned key);
  int HasModule(int bit);
  int IsRecorderType();
  int CheckVideoAllowed(int* reason);
  void SetChannelState(int op, int channel);
  int GetChannelState(int kind, int channel);
  // The address of the device's link to the server (network byte order), kept as dotted text.
  void SetNetAddress(DWORD address, int port);
  CString GetNetAddress() const;
  int GetNetPort() const { return m_nNetPort; }
  // Three values an online notice carries (0..2), one byte each.
  void SetOnlineByte(int n, uint8_t value);
  int GetOnlineByte(int n) const;
  void SetNetworkRestricted(int restricted);
  int IsNetworkRestricted();
  int GetAudioCodec();
  int GetDiskType();
  void SetDiskType(uint8_t type);

  CString GetAddressText() const;
  void SetOwner(CVehicleBase* owner);
  CVehicleBase* GetOwner() const;

 protected:
  // Text fields of the vehicle part of the record, by vehicle-record offset.
  const char* VehiclePartAt(size_t vehicleOffset) const;
  CString DecodeVehiclePart(size_t vehicleOffset, size_t width, int maxChars = 32) const;
  CString GenericIoName(int n) const;
  CString GenericSensorName(int n) const;

 private:
  struct TextExtras;

  int SecondsOfflineIfLost();
  TextExtras& Texts();

  int m_nUserValue = 0;
  int m_nAddressPending = 0;
  int m_nAddressFailures = 0;
  uint32_t m_uPtzLight = 0;
  uint32_t m_uPtzWiper = 0;
  int m_nNetPort = 0;
  int m_nNetworkRestricted = 0;
  uint8_t m_ucFlags = 0;
  uint8_t m_ucOnlineBytes[3] = {0, 0, 0};
  std::atomic<bool> m_bIndexed{false};
  CDevStatus m_Status;
  _GPSDeviceInfo m_DevInfo;
  CDevNumberMaps m_Numbers;
  // Address, IP address and note texts: few devices have them, so the block
  // is made when the first one is set.
  std::unique_ptr<TextExtras> m_pTexts;
  // Read without a lock by registry look-ups while another thread may attach the device.
  std::atomic<CVehicleBase*> m_pOwner{nullptr};
};

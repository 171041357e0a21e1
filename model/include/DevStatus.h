// The status block of a vehicle or device: the latest accepted GPS state,
// whether a new one arrived, and (for vehicles) the service-fee state.
#pragma once

#include "GpsRecords.h"

class CDevStatus {
 public:
  enum { PAY_NORMAL = 1, PAY_EXPIRING = 16, PAY_EXPIRED = 256 };

  CDevStatus();
  virtual ~CDevStatus();
  CDevStatus(const CDevStatus&) = delete;
  CDevStatus& operator=(const CDevStatus&) = delete;

  // 1 when the record was taken: the first one always, later ones only when
  // checkNewer is set and their time is strictly later.
  virtual int Update(const _GPSVehicleState* state, int checkNewer);
  virtual _GPSVehicleState* GetState();
  virtual int IsEmpty();
  virtual int IsValid();
  virtual int IsUpdated();
  virtual void ClearUpdated();

  int GetPayState() const;
  void GetPayStateDays(int* state, int* days) const;
  int IsPayExpired() const;
  void UpdatePayState(const _GPSVehicleInfo& info);

 private:
  void Take(const _GPSVehicleState& state);
  void MergePosition(const _GPSVehicleState& state);

  _GPSVehicleState m_State;
  int m_nPayState = PAY_NORMAL;
  int m_nPayDays = 0;
  int m_nUpdated = 1;
  int m_nFirstUpdate = 1;
};

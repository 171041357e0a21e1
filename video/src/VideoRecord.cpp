/*
 * Keeps the running recordings in a map keyed by device, channel and a stream flag of 0 or 1.
 * StartRecord refuses a channel that already records on either stream, and the stop methods end,
 * delete and unregister the entry. The map owns the record objects. Starting or stopping a single
 * recording also tells the device pane to update its vehicle.
 */
#include "VideoRecord.h"

#include <cstdint>
#include <cstring>

#include "ConfigSelvoINI.h"
#include "DlgPaneDev.h"
#include "PVDataRecord.h"
#include "UnitText.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

constexpr size_t kVideoLostWordOffset = 56;

bool IsVideoLost(CVehicleBase* vehicle, int channel) {
  const _GPSVehicleState* state = vehicle->GetGpsState();
  // A missing state or a channel outside 0 to 31 counts as not lost; the range check also keeps
  // the shift below the width of the word.
  if (state == nullptr || channel < 0 || channel >= 32) return false;
  uint32_t lost = 0;
  // Copying the bytes avoids reading through a pointer of the wrong type or alignment.
  memcpy(&lost, reinterpret_cast<const uint8_t*>(state) + kVideoLostWordOffset, sizeof(lost));
  // One bit per channel: with lost = 5, channels 0 and 2 are lost and channel 1 is not.
  return (lost >> channel) & 1;
}

void RefreshTreeItem(CVehicleBase* vehicle) {
  CDlgPaneDev* pane = CDlgPaneDev::GetInstance();
  if (vehicle != nullptr && pane != nullptr && pane->GetSafeHwnd()) pane->OnVehicleStatusChanged(vehicle);
}

}  // namespace

CVideoRecord::~CVideoRecord() { StopAll(); }

CString CVideoRecord::MakeKey(int devId, int channel, int mainStream) {
  return FormatDashedDate(devId, channel, mainStream);
}

CPVDataRecord* CVideoRecord::Find(int devId, int channel, int mainStream) {
  // The device tree asks for every channel it draws; mostly nothing records.
  if (m_mapRecord.empty()) return nullptr;
  const auto found = m_mapRecord.find(MakeKey(devId, channel, mainStream));
  return found != m_mapRecord.end() ? found->second : nullptr;
}

// Tries stream flag 1 first and falls back to 0.
CPVDataRecord* CVideoRecord::FindRecord(int devId, int channel) {
  CPVDataRecord* record = Find(devId, channel, 1);
  return record != nullptr ? record : Find(devId, channel, 0);
}

void CVideoRecord::StartRecord(int devId, int channel, int mainStream, int kind, int length) {
  if (IsRecording(devId, channel)) return;
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
  if (vehicle == nullptr) return;
  if (CConfigSelvoINI::GetInstance()->IsShowNotLostVideoChannel() && IsVideoLost(vehicle, channel)) return;
  auto* record = new CPVDataRecord;
  record->StartRecord(devId, channel, mainStream, kind, length);
  // The flag is reduced to 0 or 1 because FindRecord tries just these two; a mainStream of 2 is
  // stored under 1.
  m_mapRecord.emplace(MakeKey(devId, channel, mainStream ? 1 : 0), record);
  RefreshTreeItem(vehicle);
}

void CVideoRecord::StopRecord(int devId, int channel) {
  // The caller does not say which stream records, so both keys are tried; an absent one does
  // nothing.
  StopRecordByKey(MakeKey(devId, channel, 0), devId);
  StopRecordByKey(MakeKey(devId, channel, 1), devId);
}

void CVideoRecord::StopRecordByKey(const CString& key, int devId) {
  const auto found = m_mapRecord.find(key);
  if (found == m_mapRecord.end()) return;
  found->second->StopRecord();
  delete found->second;
  // The entry goes before the refresh, so a pane that asks again finds the channel idle.
  m_mapRecord.erase(found);
  RefreshTreeItem(CVMgrVehicle::GetInstance()->FindByDevId(devId));
}

void CVideoRecord::StopAll() {
  for (auto& entry : m_mapRecord) {
    entry.second->StopRecord();
    delete entry.second;
  }
  m_mapRecord.clear();
}

int CVideoRecord::IsRecording(int devId, int channel) { return FindRecord(devId, channel) != nullptr ? 1 : 0; }

int CVideoRecord::IsRecordWriting(int devId, int channel) { return GetRecordState(devId, channel); }

int CVideoRecord::GetRecordState(int devId, int channel) {
  CPVDataRecord* record = FindRecord(devId, channel);
  return record != nullptr ? record->GetRecordState() : 0;
}

CString CVideoRecord::GetRecordFileName(int devId, int channel) {
  CPVDataRecord* record = Find(devId, channel, 0);
  return record != nullptr ? record->GetFileName() : CString();
}

// Compares addresses without dereferencing the argument, so it can be asked about a record that
// was already deleted.
bool CVideoRecord::IsRegistered(const CPVDataRecord* record) const {
  for (const auto& entry : m_mapRecord) {
    if (entry.second == record) return true;
  }
  return false;
}

// CVideoRecord: the register of running local recordings, one per (device
// id, channel, main-stream flag), keyed "%d-%d-%d". Window thread only.
#pragma once

#include <atlstr.h>

#include <map>

#include "StaticObject.h"

class CPVDataRecord;

class CVideoRecord : public CStaticObject<CVideoRecord> {
 public:
  ~CVideoRecord() override;

  // Nothing when the channel already records on either stream.
  void StartRecord(int devId, int channel, int mainStream, int kind, int length);
  // Stops the channel's recordings of both streams.
  void StopRecord(int devId, int channel);
  void StopAll();

  // Recordings running, each stream counted apart.
  int GetCount() const { return static_cast<int>(m_mapRecord.size()); }
  int IsRecording(int devId, int channel);
  // Whether the running recording's file is being written (the library has
  // not reported a failure).
  int IsRecordWriting(int devId, int channel);
  int GetRecordState(int devId, int channel);
  // The file of the channel's sub-stream recording; empty when there is none.
  CString GetRecordFileName(int devId, int channel);
  // The channel's main-stream recording, else its sub-stream one; null when none.
  CPVDataRecord* FindRecord(int devId, int channel);
  // Whether the recording is still registered; a message that carries one
  // uses it only then.
  bool IsRegistered(const CPVDataRecord* record) const;

 private:
  friend class CStaticObject<CVideoRecord>;
  CVideoRecord() = default;
  static CString MakeKey(int devId, int channel, int mainStream);
  CPVDataRecord* Find(int devId, int channel, int mainStream);
  void StopRecordByKey(const CString& key, int devId);

  std::map<CString, CPVDataRecord*> m_mapRecord;
};

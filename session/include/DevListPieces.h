// A JSON device list read in one pass, whole on the caller's thread or while
// it arrives in pieces on a thread of its own. Each device element is read
// into a vehicle record as the pass meets it. Once the list holds more
// devices than one thread builds, building threads turn the records, in
// batches, into vehicles and devices while the pass goes on; a shorter
// list's are built at its end. The registries take what was built only when the whole text has
// arrived and passed, its root included: a text that breaks off, does not
// parse or fails its root loads nothing.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "DevListScan.h"
#include "DevListText.h"
#include "GpsRecords.h"
#include "VMgrVehicle.h"

class CDevListPieces final : private CDevListScan::Listener {
 public:
  explicit CDevListPieces(int buildingThreads);
  // An unfinished list is abandoned: its threads end, what they built is destroyed.
  ~CDevListPieces();
  CDevListPieces(const CDevListPieces&) = delete;
  CDevListPieces& operator=(const CDevListPieces&) = delete;

  // A list that arrives in pieces: Add each, then End, which waits for the
  // pass and is false when the text does not parse.
  void Add(const char* piece, size_t length);
  bool End();
  // A list that came whole, read on this thread; the text must outlive this.
  // False when it does not parse.
  bool ReadWhole(const char* text, size_t length);

  // After End or ReadWhole.
  bool Abandoned();
  const char* Text() const;
  size_t Length();
  const CDevListScan& Scan() const { return m_Scan; }
  // Registers what was built when the list passed (and destroys what the
  // registries refuse); otherwise destroys it.
  void RegisterBuilt();
  void Discard();

 private:
  struct Share;
  using Batch = std::vector<_GPSVehicleInfo>;
  enum class Verdict { kPending, kRegister, kDiscard };

  static DWORD WINAPI RunScan(LPVOID parameter);
  static DWORD WINAPI RunShare(LPVOID parameter);
  void ScanText();
  void OnDeviceRead(const CDevListVehicleReader& element) override;
  void HandOver();
  void EndOfRecords();
  void BuildQueued();
  void StartShares();
  void BuildShare(Share& share);
  bool TakeBatch(Batch& batch);
  Verdict AwaitVerdict();
  void AwaitBuilt();
  void Decide(Verdict verdict);
  void JoinScan();
  void JoinShares();
  void DestroyBuilt();
  void AttachDevices();

  const int m_nBuildingThreads;
  CDevListText m_Text;
  const char* m_pWhole = nullptr;  // a list that came whole
  size_t m_nWholeLength = 0;
  CDevListScan m_Scan;
  HANDLE m_hScan = nullptr;
  bool m_bScanned = false;
  // The scanning thread's, until it ends: what it built of a short list, and
  // the batch of records it fills.
  std::vector<VehicleWithDevice> m_Built;
  size_t m_nRead = 0;
  Batch m_Filling;
  // The devices that version-2 servers list in each vehicle's "devs": they
  // are attached once every vehicle is registered.
  std::vector<_GPSDeviceInfo> m_Devices;
  std::vector<std::unique_ptr<Share>> m_Shares;
  // What the scan hands the building threads, and what becomes of their work.
  std::mutex m_Mutex;
  std::condition_variable m_Handed;
  std::vector<Batch> m_Queue;
  std::vector<Batch> m_Emptied;  // batches given back, filled again
  bool m_bScanEnded = false;
  size_t m_nBuilding = 0;  // building threads still at work
  Verdict m_Verdict = Verdict::kPending;
  // At the list's end one thread registers at a time: a second mostly spins
  // on the registry's locks, which costs more processor time than it saves.
  std::mutex m_Registering;
};

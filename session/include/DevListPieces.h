// A JSON device list read while it arrives. Its pieces are kept in one text
// that a thread scans as they come; once the scan has noted more devices than
// a list read on one thread holds, parsing threads read the elements noted
// and build their vehicles and devices. The registries take those only when
// the whole text has arrived and passed the scan, as they take a list that
// arrives whole: a text that breaks off or fails its root loads nothing.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "DevListScan.h"
#include "DevListText.h"

class CDevListPieces final : private CDevListScan::Listener {
 public:
  explicit CDevListPieces(int parsingThreads);
  // An unfinished list is abandoned: its threads end, what they built is destroyed.
  ~CDevListPieces();
  CDevListPieces(const CDevListPieces&) = delete;
  CDevListPieces& operator=(const CDevListPieces&) = delete;

  void Add(const char* piece, size_t length);
  // The whole text has arrived: waits for the scan. False when the text does
  // not parse as it came.
  bool End();

  // After End.
  bool Abandoned() { return m_Text.Abandoned(); }
  const char* Text() const { return m_Text.Data(); }
  size_t Length() { return m_Text.Length(); }
  const CDevListScan& Scan() const { return m_Scan; }
  // Whether parsing threads are building the list's vehicles. If so, they
  // register what they built on RegisterBuilt, when the list is used, and
  // return when they are done; Discard destroys it. RegisterBuilt is false,
  // with nothing registered, when a device element does not parse.
  bool BuiltOnThreads() const { return !m_Shares.empty(); }
  bool RegisterBuilt();
  void Discard();

 private:
  struct Share;
  enum class Verdict { kPending, kRegister, kDiscard };

  static DWORD WINAPI RunScan(LPVOID parameter);
  static DWORD WINAPI RunShare(LPVOID parameter);
  void ScanText();
  void OnDeviceNoted(const CDevListScan::Span& span) override;
  void HandOver();
  void StartShares();
  void BuildShare(Share& share);
  bool TakeBatch(std::vector<CDevListScan::Span>& batch);
  Verdict AwaitVerdict(bool parsed);
  bool AwaitBuilt();
  void Decide(Verdict verdict);
  void JoinScan();
  void JoinShares();
  void DestroyBuilt();

  const int m_nParsingThreads;
  CDevListText m_Text;
  CDevListScan m_Scan;
  HANDLE m_hScan = nullptr;
  bool m_bScanned = false;
  // The scanning thread's, until it ends.
  std::vector<CDevListScan::Span> m_Noted;
  size_t m_nNoted = 0;
  std::vector<std::unique_ptr<Share>> m_Shares;
  // What the scan hands the parsing threads, and what becomes of their work.
  std::mutex m_Mutex;
  std::condition_variable m_Handed;
  std::vector<CDevListScan::Span> m_Queue;
  size_t m_nTaken = 0;
  bool m_bScanEnded = false;
  size_t m_nBuilding = 0;  // parsing threads still reading
  bool m_bUnparsable = false;
  Verdict m_Verdict = Verdict::kPending;
  // At the list's end one thread registers at a time: a second mostly spins
  // on the registry's locks, which costs more processor time than it saves.
  std::mutex m_Registering;
};

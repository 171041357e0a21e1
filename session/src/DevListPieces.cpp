#include "DevListPieces.h"

#include <algorithm>
#include <cstring>

#include "DevListVehicleReader.h"
#include "LoadThread.h"
#include "VMgrVehicle.h"

namespace {

// The scan hands noted elements over this many at a time.
constexpr size_t kHandOverBatch = 256;

}  // namespace

// One parsing thread and what it built.
struct CDevListPieces::Share {
  CDevListPieces* owner = nullptr;
  HANDLE thread = nullptr;
  std::vector<CLoadThread::BuiltVehicle> built;
};

CDevListPieces::CDevListPieces(int parsingThreads) : m_nParsingThreads(parsingThreads) {
  m_hScan = CreateThread(nullptr, 0, RunScan, this, 0, nullptr);
}

CDevListPieces::~CDevListPieces() {
  Decide(Verdict::kDiscard);
  m_Text.Abandon();
  JoinScan();
  Discard();
}

void CDevListPieces::Add(const char* piece, size_t length) { m_Text.Append(piece, length); }

bool CDevListPieces::End() {
  m_Text.End();
  // Without a scanning thread the text is scanned here.
  if (m_hScan == nullptr) ScanText();
  JoinScan();
  return m_bScanned;
}

// A list that fails its root scans with no devices.
bool CDevListPieces::RegisterBuilt() {
  const bool parsed = AwaitBuilt();
  const bool used = parsed && m_bScanned && !Abandoned() && !m_Scan.Devices().empty();
  Decide(used ? Verdict::kRegister : Verdict::kDiscard);
  JoinShares();
  DestroyBuilt();
  return parsed;
}

void CDevListPieces::Discard() {
  Decide(Verdict::kDiscard);
  JoinShares();
  DestroyBuilt();
}

DWORD WINAPI CDevListPieces::RunScan(LPVOID parameter) {
  static_cast<CDevListPieces*>(parameter)->ScanText();
  return 0;
}

DWORD WINAPI CDevListPieces::RunShare(LPVOID parameter) {
  auto* share = static_cast<Share*>(parameter);
  share->owner->BuildShare(*share);
  return 0;
}

// A leading byte-order mark is skipped.
void CDevListPieces::ScanText() {
  const bool marked = m_Text.WaitFor(3) >= 3 && memcmp(m_Text.Data(), "\xEF\xBB\xBF", 3) == 0;
  m_bScanned = m_Scan.Scan(m_Text, marked ? 3 : 0, this);
  HandOver();
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_bScanEnded = true;
  m_Handed.notify_all();
}

void CDevListPieces::OnDeviceNoted(const CDevListScan::Span& span) {
  m_Noted.push_back(span);
  if (++m_nNoted == static_cast<size_t>(CLoadThread::kParallelDeviceCount) + 1) StartShares();
  if (m_Noted.size() >= kHandOverBatch) HandOver();
}

void CDevListPieces::HandOver() {
  if (m_Shares.empty() || m_Noted.empty()) return;
  std::lock_guard<std::mutex> lock(m_Mutex);
  const size_t batches = (m_Noted.size() + kHandOverBatch - 1) / kHandOverBatch;
  m_Queue.insert(m_Queue.end(), m_Noted.begin(), m_Noted.end());
  m_Noted.clear();
  // A thread a batch: the others sleep on.
  for (size_t i = 0; i < batches; ++i) m_Handed.notify_one();
}

// The queue starts with every element noted so far.
void CDevListPieces::StartShares() {
  for (int i = 0; i < m_nParsingThreads; ++i) {
    m_Shares.push_back(std::make_unique<Share>());
    Share& share = *m_Shares.back();
    share.owner = this;
    std::lock_guard<std::mutex> lock(m_Mutex);
    share.thread = CreateThread(nullptr, 0, RunShare, &share, 0, nullptr);
    if (share.thread != nullptr) ++m_nBuilding;
  }
  if (std::all_of(m_Shares.begin(), m_Shares.end(), [](const auto& share) { return share->thread == nullptr; })) {
    // Without a thread the elements wait for the end, read as a whole list's are.
    m_Shares.clear();
  }
}

// Builds from the batches handed over while the list arrives; registers
// what it built once the list is judged whole.
void CDevListPieces::BuildShare(Share& share) {
  auto reader = std::make_unique<CDevListVehicleReader>();
  std::vector<CDevListScan::Span> batch;
  bool parsed = true;
  while (parsed && TakeBatch(batch)) {
    for (const CDevListScan::Span& span : batch) {
      parsed = CLoadThread::BuildListedVehicle(*reader, m_Text.Data(), span, share.built);
      if (!parsed) break;
    }
  }
  if (AwaitVerdict(parsed) != Verdict::kRegister) return;
  std::lock_guard<std::mutex> registering(m_Registering);
  CLoadThread::RegisterVehicles(share.built);
}

// False once nothing is left to take, or nothing built will be used.
bool CDevListPieces::TakeBatch(std::vector<CDevListScan::Span>& batch) {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Handed.wait(lock, [&] {
    return m_nTaken < m_Queue.size() || m_bScanEnded || m_Verdict == Verdict::kDiscard || m_bUnparsable;
  });
  if (m_Verdict == Verdict::kDiscard || m_bUnparsable || m_nTaken == m_Queue.size()) return false;
  const size_t count = std::min(kHandOverBatch, m_Queue.size() - m_nTaken);
  batch.assign(m_Queue.begin() + static_cast<std::ptrdiff_t>(m_nTaken),
               m_Queue.begin() + static_cast<std::ptrdiff_t>(m_nTaken + count));
  m_nTaken += count;
  return true;
}

// A thread done reading tells whether all it read parsed.
CDevListPieces::Verdict CDevListPieces::AwaitVerdict(bool parsed) {
  std::unique_lock<std::mutex> lock(m_Mutex);
  if (!parsed) m_bUnparsable = true;
  --m_nBuilding;
  m_Handed.notify_all();
  m_Handed.wait(lock, [&] { return m_Verdict != Verdict::kPending; });
  return m_Verdict;
}

// Once the scan has ended: whether every element the threads read parsed.
bool CDevListPieces::AwaitBuilt() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Handed.wait(lock, [&] { return m_nBuilding == 0; });
  return !m_bUnparsable;
}

void CDevListPieces::Decide(Verdict verdict) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Verdict = verdict;
  m_Handed.notify_all();
}

void CDevListPieces::JoinScan() {
  if (m_hScan == nullptr) return;
  WaitForSingleObject(m_hScan, INFINITE);
  CloseHandle(m_hScan);
  m_hScan = nullptr;
}

void CDevListPieces::JoinShares() {
  for (const std::unique_ptr<Share>& share : m_Shares) {
    if (share->thread == nullptr) continue;
    WaitForSingleObject(share->thread, INFINITE);
    CloseHandle(share->thread);
    share->thread = nullptr;
  }
}

void CDevListPieces::DestroyBuilt() {
  for (const std::unique_ptr<Share>& share : m_Shares) {
    for (const CLoadThread::BuiltVehicle& built : share->built) CLoadThread::DestroyVehicle(built);
    share->built.clear();
  }
}

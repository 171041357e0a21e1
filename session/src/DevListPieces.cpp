#include "DevListPieces.h"

#include <algorithm>
#include <cstring>

#include "GpsJsonReaders.h"
#include "LoadThread.h"
#include "SvrVersion.h"

namespace {

// The scan hands records over this many at a time, and lets at most this
// many batches wait once the building threads run.
constexpr size_t kHandOverBatch = 256;
constexpr size_t kMostQueued = 16;

// Registering indexes the display name: made on the thread that builds.
void BuildInto(const _GPSVehicleInfo& record, std::vector<VehicleWithDevice>& built) {
  const VehicleWithDevice vehicle = CLoadThread::BuildVehicle(&record);
  if (vehicle.vehicle == nullptr) return;
  vehicle.vehicle->GetNameHash();
  built.push_back(vehicle);
}

void ReadDevices(const CDevListVehicleReader& element, const _GPSVehicleInfo& vehicle,
                 std::vector<_GPSDeviceInfo>& devices) {
  for (const CDevListVehicleReader::Device& device : element.Devices()) {
    devices.emplace_back();
    memset(&devices.back(), 0, sizeof(_GPSDeviceInfo));
    if (!ReadJsonVehicleDevice(device, vehicle, &devices.back())) devices.pop_back();
  }
}

}  // namespace

// One building thread and what it built.
struct CDevListPieces::Share {
  CDevListPieces* owner = nullptr;
  HANDLE thread = nullptr;
  std::vector<VehicleWithDevice> built;
};

CDevListPieces::CDevListPieces(int buildingThreads) : m_nBuildingThreads(buildingThreads) {}

CDevListPieces::~CDevListPieces() {
  Decide(Verdict::kDiscard);
  m_Text.Abandon();
  JoinScan();
  Discard();
}

// The pass starts with the first piece.
void CDevListPieces::Add(const char* piece, size_t length) {
  if (m_hScan == nullptr) m_hScan = CreateThread(nullptr, 0, RunScan, this, 0, nullptr);
  m_Text.Append(piece, length);
}

bool CDevListPieces::End() {
  m_Text.End();
  // Without a scanning thread the text is scanned here.
  if (m_hScan == nullptr) ScanText();
  JoinScan();
  return m_bScanned;
}

bool CDevListPieces::ReadWhole(const char* text, size_t length) {
  m_pWhole = text;
  m_nWholeLength = length;
  m_bScanned = m_Scan.Scan(text, length, *this);
  EndOfRecords();
  return m_bScanned;
}

bool CDevListPieces::Abandoned() { return m_pWhole == nullptr && m_Text.Abandoned(); }

const char* CDevListPieces::Text() const { return m_pWhole != nullptr ? m_pWhole : m_Text.Data(); }

size_t CDevListPieces::Length() { return m_pWhole != nullptr ? m_nWholeLength : m_Text.Length(); }

// A list that fails its root scans with no devices. What was built at the
// end of a short list goes in in its order: of two vehicles of one IDNO the
// first listed stays.
void CDevListPieces::RegisterBuilt() {
  AwaitBuilt();
  if (!m_bScanned || Abandoned() || m_Scan.DeviceObjects() == 0) return Discard();
  {
    std::lock_guard<std::mutex> registering(m_Registering);
    CLoadThread::RegisterVehicles(m_Built);
  }
  Decide(Verdict::kRegister);
  JoinShares();
  DestroyBuilt();
  AttachDevices();
}

// In the list's order, as the vehicles' own records would come.
void CDevListPieces::AttachDevices() {
  for (const _GPSDeviceInfo& device : m_Devices) CLoadThread::AddDeviceRecord(&device);
  m_Devices.clear();
}

void CDevListPieces::Discard() {
  Decide(Verdict::kDiscard);
  JoinShares();
  DestroyBuilt();
  m_Devices.clear();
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
  m_bScanned = m_Scan.Scan(m_Text, marked ? 3 : 0, *this);
  EndOfRecords();
}

// An element without the members a vehicle needs is passed over. Records
// wait in batches for the building threads, which start once the list is
// long enough for them, and take the waiting batches first.
void CDevListPieces::OnDeviceRead(const CDevListVehicleReader& element) {
  if (++m_nRead == static_cast<size_t>(CLoadThread::kParallelDeviceCount) + 1) StartShares();
  m_Filling.emplace_back();
  memset(&m_Filling.back(), 0, sizeof(_GPSVehicleInfo));
  if (!ReadJsonVehicleInfo(element, &m_Filling.back())) {
    m_Filling.pop_back();
    return;
  }
  if (!element.Devices().empty() && CSvrVersion::IsVersion2()) ReadDevices(element, m_Filling.back(), m_Devices);
  if (m_Filling.size() >= kHandOverBatch) HandOver();
}

// The batch is swapped for one a building thread gave back, or a new one.
// While the building threads are behind, or when none could start for a
// long list, the reading thread builds a batch itself, so that the records
// waiting take bounded memory.
void CDevListPieces::HandOver() {
  if (m_Filling.empty()) return;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const bool shortSoFar = m_nRead <= static_cast<size_t>(CLoadThread::kParallelDeviceCount);
    if (m_Shares.empty() ? shortSoFar : m_Queue.size() < kMostQueued) {
      m_Queue.push_back(std::move(m_Filling));
      m_Filling.clear();
      if (!m_Emptied.empty()) {
        m_Filling = std::move(m_Emptied.back());
        m_Emptied.pop_back();
      }
      m_Handed.notify_one();
      return;
    }
  }
  for (const _GPSVehicleInfo& record : m_Filling) BuildInto(record, m_Built);
  m_Filling.clear();
}

// A list too short for building threads is built here, in its order, when
// it parsed and its root passed.
void CDevListPieces::EndOfRecords() {
  HandOver();
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (m_Shares.empty() && m_bScanned && m_Scan.DeviceObjects() > 0) BuildQueued();
  m_bScanEnded = true;
  m_Handed.notify_all();
}

// Under the lock, with no building thread.
void CDevListPieces::BuildQueued() {
  for (const Batch& batch : m_Queue) {
    for (const _GPSVehicleInfo& record : batch) BuildInto(record, m_Built);
  }
  m_Queue.clear();
}

void CDevListPieces::StartShares() {
  for (int i = 0; i < m_nBuildingThreads; ++i) {
    m_Shares.push_back(std::make_unique<Share>());
    Share& share = *m_Shares.back();
    share.owner = this;
    std::lock_guard<std::mutex> lock(m_Mutex);
    share.thread = CreateThread(nullptr, 0, RunShare, &share, 0, nullptr);
    if (share.thread != nullptr) ++m_nBuilding;
  }
  // Without a thread the records are built here, the waiting ones first.
  if (std::all_of(m_Shares.begin(), m_Shares.end(), [](const auto& share) { return share->thread == nullptr; })) {
    m_Shares.clear();
    std::lock_guard<std::mutex> lock(m_Mutex);
    BuildQueued();
  }
}

// Builds from the batches handed over while the list is read; registers
// what it built once the list is judged whole.
void CDevListPieces::BuildShare(Share& share) {
  Batch batch;
  while (TakeBatch(batch)) {
    for (const _GPSVehicleInfo& record : batch) BuildInto(record, share.built);
  }
  if (AwaitVerdict() != Verdict::kRegister) return;
  std::lock_guard<std::mutex> registering(m_Registering);
  CLoadThread::RegisterVehicles(share.built);
}

// Gives the last batch back; false once nothing is left to take, or nothing
// built will be used.
bool CDevListPieces::TakeBatch(Batch& batch) {
  std::unique_lock<std::mutex> lock(m_Mutex);
  if (!batch.empty()) {
    batch.clear();
    m_Emptied.push_back(std::move(batch));
    batch = Batch();
  }
  m_Handed.wait(lock, [&] { return !m_Queue.empty() || m_bScanEnded || m_Verdict == Verdict::kDiscard; });
  if (m_Verdict == Verdict::kDiscard || m_Queue.empty()) return false;
  batch = std::move(m_Queue.back());
  m_Queue.pop_back();
  return true;
}

// A thread done building waits to hear whether the list is used.
CDevListPieces::Verdict CDevListPieces::AwaitVerdict() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  --m_nBuilding;
  m_Handed.notify_all();
  m_Handed.wait(lock, [&] { return m_Verdict != Verdict::kPending; });
  return m_Verdict;
}

// Once the scan has ended: every record built.
void CDevListPieces::AwaitBuilt() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Handed.wait(lock, [&] { return m_nBuilding == 0; });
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
  for (const VehicleWithDevice& built : m_Built) CLoadThread::DestroyVehicle(built);
  m_Built.clear();
  for (const std::unique_ptr<Share>& share : m_Shares) {
    for (const VehicleWithDevice& built : share->built) CLoadThread::DestroyVehicle(built);
    share->built.clear();
  }
}

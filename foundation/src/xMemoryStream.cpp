/*
 * Implements IStream over memory by reserving address space and committing pages as they are
 * needed. Write calls SetSize when data would pass the committed end; SetSize then commits more
 * pages within the reservation or moves the data to a larger one, and for a smaller size gives
 * pages back. m_ullSize is the length of the data and only Write raises it, while m_ullCommitted
 * is the room usable without growing. The last Release deletes the object, so it must be created
 * with new. Only the reference count is changed atomically; other use from several threads needs
 * an outside lock.
 */
#include "xMemoryStream.h"

#include <algorithm>
#include <cstring>

#ifndef STGM_SIMPLE
#define STGM_SIMPLE 0x08000000L
#endif

xMemoryStream::xMemoryStream(IUnknown* outer) : m_pOuter(outer) {
  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  m_dwPageSize = info.dwPageSize;
}

xMemoryStream::~xMemoryStream() {
  // MEM_RELEASE requires a size of 0 and frees the whole reservation.
  if (m_pBase) VirtualFree(m_pBase, 0, MEM_RELEASE);
}

HRESULT xMemoryStream::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  if (IsEqualIID(riid, IID_IStream)) {
    *ppvObject = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  if (m_pOuter) return m_pOuter->QueryInterface(riid, ppvObject);
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG xMemoryStream::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_lRef)); }

ULONG xMemoryStream::Release() {
  // Kept in a local, because the members are gone after the delete.
  const LONG count = InterlockedDecrement(&m_lRef);
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT xMemoryStream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
  if (!pv) return STG_E_INVALIDPOINTER;
  // Shrink can leave the position beyond the size; a plain subtraction would then wrap to a huge
  // count.
  const uint64_t left = m_ullSize > m_ullPosition ? m_ullSize - m_ullPosition : 0;
  const ULONG count = static_cast<ULONG>(std::min<uint64_t>(cb, left));
  if (pcbRead) *pcbRead = count;
  // Only a read that yields nothing returns S_FALSE. With 2 bytes left, a request for 5 gets 2 and
  // S_OK, and the next one gets S_FALSE.
  if (count == 0) return S_FALSE;
  std::memcpy(pv, m_pBase + m_ullPosition, count);
  m_ullPosition += count;
  return S_OK;
}

HRESULT xMemoryStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
  if (!pv) return STG_E_INVALIDPOINTER;
  if (m_ullPosition + cb > m_ullCommitted) {
    ULARGE_INTEGER size = {};
    size.QuadPart = m_ullPosition + cb;
    const HRESULT grown = SetSize(size);
    if (FAILED(grown)) return grown;
  }
  // Before the first growth m_pBase is null, and memcpy must not be given null even for 0 bytes.
  if (cb > 0) std::memcpy(m_pBase + m_ullPosition, pv, cb);
  m_ullPosition += cb;
  // Overwriting in the middle leaves the size alone; only writing past the end raises it.
  m_ullSize = std::max(m_ullSize, m_ullPosition);
  if (pcbWritten) *pcbWritten = cb;
  return S_OK;
}

HRESULT xMemoryStream::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) {
  int64_t origin;
  switch (dwOrigin) {
    case STREAM_SEEK_SET:
      origin = 0;
      break;
    case STREAM_SEEK_CUR:
      origin = static_cast<int64_t>(m_ullPosition);
      break;
    case STREAM_SEEK_END:
      origin = static_cast<int64_t>(m_ullSize);
      break;
    default:
      return STG_E_INVALIDFUNCTION;
  }
  const int64_t target = origin + dlibMove.QuadPart;
  // Targets outside the data are clamped, not refused: with size 100, 10 past the end lands on
  // 100, and anything before the start on 0.
  m_ullPosition = target < 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(target), m_ullSize);
  if (plibNewPosition) plibNewPosition->QuadPart = m_ullPosition;
  return S_OK;
}

HRESULT xMemoryStream::SetSize(ULARGE_INTEGER libNewSize) {
  const uint64_t bytes = libNewSize.QuadPart;
  // Rounds up to whole pages: with pages of 4096 bytes, 1 and 4096 bytes need one page and 4097
  // need two.
  const auto pages = static_cast<int32_t>((bytes + m_dwPageSize - 1) / m_dwPageSize);
  if (pages == m_nCommittedPages) return S_OK;
  if (pages < m_nCommittedPages) return Shrink(pages, bytes);
  if (pages <= m_nReservedPages) return CommitWithin(pages);
  return Relocate(pages);
}

HRESULT xMemoryStream::Shrink(int32_t pages, uint64_t bytes) {
  BYTE* first = m_pBase + static_cast<uint64_t>(pages) * m_dwPageSize;
  const SIZE_T length = static_cast<SIZE_T>(m_nCommittedPages - pages) * m_dwPageSize;
  // Decommitting gives the memory back but keeps the address range, so m_nReservedPages stands and
  // CommitWithin can use the range again.
  if (!VirtualFree(first, length, MEM_DECOMMIT)) return E_FAIL;
  m_nCommittedPages = pages;
  m_ullCommitted = static_cast<uint64_t>(pages) * m_dwPageSize;
  m_ullSize = std::min(m_ullSize, bytes);
  return S_OK;
}

// Grows in place: the base address stays the same and nothing is copied.
HRESULT xMemoryStream::CommitWithin(int32_t pages) {
  BYTE* first = m_pBase + static_cast<uint64_t>(m_nCommittedPages) * m_dwPageSize;
  const SIZE_T length = static_cast<SIZE_T>(pages - m_nCommittedPages) * m_dwPageSize;
  if (!VirtualAlloc(first, length, MEM_COMMIT, PAGE_READWRITE)) return STG_E_MEDIUMFULL;
  m_nCommittedPages = pages;
  m_ullCommitted = static_cast<uint64_t>(pages) * m_dwPageSize;
  return S_OK;
}

// A new reservation always at least one granule larger than needed, so that
// the next small growth commits in place.
HRESULT xMemoryStream::Relocate(int32_t pages) {
  const uint64_t needed = static_cast<uint64_t>(pages) * m_dwPageSize;
  // Gives the next multiple of the granule above needed. With a granule of 65536, 8192 bytes
  // reserve 65536, and exactly 65536 reserve 131072.
  const uint64_t reserve = needed + m_dwGranule - needed % m_dwGranule;
  const auto reservePages = static_cast<int32_t>((reserve + m_dwPageSize - 1) / m_dwPageSize);
  auto* region = static_cast<BYTE*>(
      VirtualAlloc(nullptr, static_cast<SIZE_T>(reservePages) * m_dwPageSize, MEM_RESERVE, PAGE_READWRITE));
  if (!region) return STG_E_MEDIUMFULL;
  if (!VirtualAlloc(region, static_cast<SIZE_T>(needed), MEM_COMMIT, PAGE_READWRITE)) {
    // The old region and all fields are still untouched here, so after a failure the stream keeps
    // its data.
    VirtualFree(region, 0, MEM_RELEASE);
    return STG_E_MEDIUMFULL;
  }
  if (m_pBase) {
    // Only the bytes in use are copied, and the old region is freed after that.
    std::memcpy(region, m_pBase, static_cast<size_t>(m_ullSize));
    VirtualFree(m_pBase, 0, MEM_RELEASE);
  }
  m_pBase = region;
  m_nReservedPages = reservePages;
  m_nCommittedPages = pages;
  m_ullCommitted = needed;
  return S_OK;
}

HRESULT xMemoryStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) { return E_NOTIMPL; }

HRESULT xMemoryStream::Commit(DWORD) { return E_NOTIMPL; }

HRESULT xMemoryStream::Revert() { return E_NOTIMPL; }

HRESULT xMemoryStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return E_NOTIMPL; }

HRESULT xMemoryStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return E_NOTIMPL; }

// The flag argument is ignored and no name is returned, so the caller has none to free. All three
// times are the moment of this call, not of the last write.
HRESULT xMemoryStream::Stat(STATSTG* pstatstg, DWORD) {
  if (!pstatstg) return STG_E_INVALIDPOINTER;
  *pstatstg = STATSTG{};
  pstatstg->type = STGTY_STREAM;
  pstatstg->cbSize.QuadPart = m_ullSize;
  pstatstg->grfMode = STGM_SIMPLE;
  pstatstg->clsid = IID_IStream;
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  pstatstg->mtime = pstatstg->ctime = pstatstg->atime = now;
  return S_OK;
}

HRESULT xMemoryStream::Clone(IStream**) { return E_NOTIMPL; }

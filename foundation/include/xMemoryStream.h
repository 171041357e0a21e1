// A COM stream kept in reserved-and-committed virtual memory. One thread uses
// it at a time; only its reference count is interlocked.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <objidl.h>

#include <cstdint>

class xMemoryStream : public IStream {
 public:
  // Interfaces other than IStream are asked of `outer` when one is given.
  explicit xMemoryStream(IUnknown* outer = nullptr);
  virtual ~xMemoryStream();
  xMemoryStream(const xMemoryStream&) = delete;
  xMemoryStream& operator=(const xMemoryStream&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override;
  HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER libNewSize) override;
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                                   ULARGE_INTEGER* pcbWritten) override;
  HRESULT STDMETHODCALLTYPE Commit(DWORD grfCommitFlags) override;
  HRESULT STDMETHODCALLTYPE Revert() override;
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream** ppstm) override;

  // Bytes of the current reservation.
  uint64_t GetReservedBytes() const { return static_cast<uint64_t>(m_nReservedPages) * m_dwPageSize; }

 private:
  HRESULT Shrink(int32_t pages, uint64_t bytes);
  HRESULT CommitWithin(int32_t pages);
  HRESULT Relocate(int32_t pages);

  LONG m_lRef = 0;
  BYTE* m_pBase = nullptr;
  uint64_t m_ullPosition = 0;
  uint64_t m_ullSize = 0;
  uint64_t m_ullCommitted = 0;
  DWORD m_dwPageSize = 0;
  DWORD m_dwGranule = 4096;
  int32_t m_nCommittedPages = 0;
  IUnknown* m_pOuter = nullptr;
  int32_t m_nReservedPages = 0;
};

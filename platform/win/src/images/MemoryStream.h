// IStream over bytes in memory: a global memory block or a growing buffer of
// its own. Clones share the bytes and keep their own position.
#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <vector>

#include "objidl.h"

namespace qw {

class MemoryStream final : public IStream {
 public:
  static MemoryStream* OverGlobal(HGLOBAL block, bool freeOnRelease);
  static MemoryStream* WithCopy(const BYTE* data, size_t size);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override;
  HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG count, ULONG* written) override;
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override;
  HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Revert() override;
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override;

 private:
  class Storage;
  explicit MemoryStream(std::shared_ptr<Storage> storage);
  ~MemoryStream() = default;

  std::shared_ptr<Storage> storage_;
  uint64_t position_ = 0;
  std::atomic<ULONG> references_{1};
};

}  // namespace qw

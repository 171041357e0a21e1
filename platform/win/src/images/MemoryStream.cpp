#include "MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "objbase.h"
#include "win/images.h"
#include "win/kernel.h"

namespace qw {

// The bytes behind the streams; a global block is locked only while it is read
// or written.
class MemoryStream::Storage {
 public:
  Storage(HGLOBAL block, bool freeOnRelease) : block_(block), freeOnRelease_(freeOnRelease) {}
  explicit Storage(std::vector<BYTE> bytes) : bytes_(std::move(bytes)) {}
  ~Storage() {
    if (block_ && freeOnRelease_) GlobalFree(block_);
  }
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  uint64_t Size() const { return block_ ? GlobalSize(block_) : bytes_.size(); }
  bool Grow(uint64_t size) {
    if (size <= Size()) return true;
    if (block_) return false;
    bytes_.resize(size_t(size));
    return true;
  }
  template <typename Access>
  void WithBytes(Access access) {
    if (!block_) {
      access(std::span<BYTE>(bytes_));
      return;
    }
    auto* data = static_cast<BYTE*>(GlobalLock(block_));
    access(std::span<BYTE>(data, data ? GlobalSize(block_) : 0));
    if (data) GlobalUnlock(block_);
  }

 private:
  HGLOBAL block_ = nullptr;
  bool freeOnRelease_ = false;
  std::vector<BYTE> bytes_;
};

MemoryStream::MemoryStream(std::shared_ptr<Storage> storage) : storage_(std::move(storage)) {}

MemoryStream* MemoryStream::OverGlobal(HGLOBAL block, bool freeOnRelease) {
  if (!block) return new MemoryStream(std::make_shared<Storage>(std::vector<BYTE>()));
  return new MemoryStream(std::make_shared<Storage>(block, freeOnRelease));
}

MemoryStream* MemoryStream::WithCopy(const BYTE* data, size_t size) {
  std::vector<BYTE> bytes;
  if (data) bytes.assign(data, data + size);
  return new MemoryStream(std::make_shared<Storage>(std::move(bytes)));
}

HRESULT MemoryStream::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
    *object = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG MemoryStream::AddRef() { return ++references_; }

ULONG MemoryStream::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT MemoryStream::Read(void* buffer, ULONG count, ULONG* read) {
  if (!buffer) return STG_E_INVALIDPOINTER;
  ULONG copied = 0;
  storage_->WithBytes([&](std::span<BYTE> bytes) {
    if (position_ >= bytes.size()) return;
    copied = ULONG(std::min<uint64_t>(count, bytes.size() - position_));
    std::memcpy(buffer, bytes.data() + position_, copied);
  });
  position_ += copied;
  if (read) *read = copied;
  return copied == count ? S_OK : S_FALSE;
}

HRESULT MemoryStream::Write(const void* buffer, ULONG count, ULONG* written) {
  if (!buffer) return STG_E_INVALIDPOINTER;
  if (written) *written = 0;
  if (!storage_->Grow(position_ + count)) return STG_E_MEDIUMFULL;
  storage_->WithBytes([&](std::span<BYTE> bytes) { std::memcpy(bytes.data() + position_, buffer, count); });
  position_ += count;
  if (written) *written = count;
  return S_OK;
}

HRESULT MemoryStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
  int64_t base = 0;
  switch (origin) {
    case STREAM_SEEK_SET: break;
    case STREAM_SEEK_CUR: base = int64_t(position_); break;
    case STREAM_SEEK_END: base = int64_t(storage_->Size()); break;
    default: return STG_E_INVALIDFUNCTION;
  }
  const int64_t target = base + move.QuadPart;
  if (target < 0) return STG_E_INVALIDFUNCTION;
  position_ = uint64_t(target);
  if (position) position->QuadPart = position_;
  return S_OK;
}

HRESULT MemoryStream::SetSize(ULARGE_INTEGER size) {
  return size.QuadPart <= storage_->Size() || storage_->Grow(size.QuadPart) ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT MemoryStream::CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) {
  if (!target) return STG_E_INVALIDPOINTER;
  std::vector<BYTE> chunk;
  storage_->WithBytes([&](std::span<BYTE> bytes) {
    if (position_ >= bytes.size()) return;
    const uint64_t n = std::min<uint64_t>(count.QuadPart, bytes.size() - position_);
    chunk.assign(bytes.begin() + ptrdiff_t(position_), bytes.begin() + ptrdiff_t(position_ + n));
  });
  position_ += chunk.size();
  ULONG done = 0;
  const HRESULT hr = chunk.empty() ? S_OK : target->Write(chunk.data(), ULONG(chunk.size()), &done);
  if (read) read->QuadPart = chunk.size();
  if (written) written->QuadPart = done;
  return hr;
}

HRESULT MemoryStream::Commit(DWORD) { return S_OK; }
HRESULT MemoryStream::Revert() { return S_OK; }
HRESULT MemoryStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }
HRESULT MemoryStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }

HRESULT MemoryStream::Stat(STATSTG* stat, DWORD) {
  if (!stat) return STG_E_INVALIDPOINTER;
  *stat = STATSTG{};
  stat->type = STGTY_STREAM;
  stat->cbSize.QuadPart = storage_->Size();
  return S_OK;
}

HRESULT MemoryStream::Clone(IStream** clone) {
  if (!clone) return STG_E_INVALIDPOINTER;
  auto* copy = new MemoryStream(storage_);
  copy->position_ = position_;
  *clone = copy;
  return S_OK;
}

}  // namespace qw

HRESULT WINAPI CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm) {
  if (!ppstm) return E_INVALIDARG;
  *ppstm = qw::MemoryStream::OverGlobal(hGlobal, fDeleteOnRelease != FALSE);
  return S_OK;
}

IStream* WINAPI SHCreateMemStream(const BYTE* pInit, UINT cbInit) { return qw::MemoryStream::WithCopy(pInit, cbInit); }

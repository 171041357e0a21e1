#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "xMemoryStream.h"

namespace {

class MemoryStream : public ::testing::Test {
 protected:
  MemoryStream() : stream_(new xMemoryStream) { stream_->AddRef(); }
  ~MemoryStream() override { stream_->Release(); }

  HRESULT Write(const std::string& text) {
    ULONG written = 0;
    return stream_->Write(text.data(), static_cast<ULONG>(text.size()), &written);
  }
  uint64_t SeekTo(int64_t offset, DWORD origin) {
    LARGE_INTEGER move = {};
    move.QuadPart = offset;
    ULARGE_INTEGER position = {};
    EXPECT_EQ(stream_->Seek(move, origin, &position), S_OK);
    return position.QuadPart;
  }
  uint64_t Size() {
    STATSTG stat = {};
    EXPECT_EQ(stream_->Stat(&stat, STATFLAG_NONAME), S_OK);
    return stat.cbSize.QuadPart;
  }

  xMemoryStream* stream_;
};

TEST_F(MemoryStream, WrittenBytesReadBackAndTheEndGivesSFalse) {
  ASSERT_EQ(Write("hello stream"), S_OK);
  EXPECT_EQ(SeekTo(6, STREAM_SEEK_SET), 6u);
  char buffer[32] = {};
  ULONG read = 0;
  EXPECT_EQ(stream_->Read(buffer, sizeof(buffer), &read), S_OK);
  EXPECT_EQ(std::string(buffer, read), "stream");
  EXPECT_EQ(stream_->Read(buffer, sizeof(buffer), &read), S_FALSE);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(stream_->Read(nullptr, 1, &read), STG_E_INVALIDPOINTER);
  EXPECT_EQ(stream_->Write(nullptr, 1, nullptr), STG_E_INVALIDPOINTER);
}

TEST_F(MemoryStream, SeekStaysWithinTheStreamAndAWriteThereExtendsIt) {
  ASSERT_EQ(Write("abc"), S_OK);
  EXPECT_EQ(SeekTo(100, STREAM_SEEK_SET), 3u);
  EXPECT_EQ(SeekTo(-10, STREAM_SEEK_CUR), 0u);
  EXPECT_EQ(SeekTo(-1, STREAM_SEEK_END), 2u);
  LARGE_INTEGER zero = {};
  EXPECT_EQ(stream_->Seek(zero, 3, nullptr), STG_E_INVALIDFUNCTION);
  SeekTo(100, STREAM_SEEK_SET);
  ASSERT_EQ(Write("de"), S_OK);
  EXPECT_EQ(Size(), 5u);
}

TEST_F(MemoryStream, GrowingBeyondTheReservationKeepsTheContentAndReservesAGranuleMore) {
  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  const std::string page(info.dwPageSize, 'x');
  ASSERT_EQ(Write(page), S_OK);
  EXPECT_EQ(stream_->GetReservedBytes(), static_cast<uint64_t>(info.dwPageSize) + 4096);
  std::string large(3 * info.dwPageSize + 10, 'y');
  ASSERT_EQ(Write(large), S_OK);
  EXPECT_EQ(Size(), page.size() + large.size());
  SeekTo(0, STREAM_SEEK_SET);
  std::string back(page.size() + large.size(), '\0');
  ULONG read = 0;
  ASSERT_EQ(stream_->Read(back.data(), static_cast<ULONG>(back.size()), &read), S_OK);
  EXPECT_EQ(back, page + large);
}

TEST_F(MemoryStream, ShrinkingLowersTheSize) {
  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  ASSERT_EQ(Write(std::string(2 * info.dwPageSize, 'z')), S_OK);
  ULARGE_INTEGER smaller = {};
  smaller.QuadPart = 10;
  EXPECT_EQ(stream_->SetSize(smaller), S_OK);
  EXPECT_EQ(Size(), 10u);
}

TEST_F(MemoryStream, AnswersOnlyIStreamAndLeavesTheRestUnimplemented) {
  IStream* asked = nullptr;
  ASSERT_EQ(stream_->QueryInterface(IID_IStream, reinterpret_cast<void**>(&asked)), S_OK);
  EXPECT_EQ(asked, stream_);
  asked->Release();
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(stream_->QueryInterface(IID_ISequentialStream, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  IStream* clone = nullptr;
  EXPECT_EQ(stream_->Clone(&clone), E_NOTIMPL);
  EXPECT_EQ(stream_->Commit(0), E_NOTIMPL);
  STATSTG stat = {};
  ASSERT_EQ(stream_->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
  EXPECT_TRUE(IsEqualIID(stat.clsid, IID_IStream));
}

}  // namespace

/*
 * Reads an upload as a run of records, each a fixed head and then as many bytes as it announces,
 * and hands them to the UploadWriter. ReadHead and ReadChunk call each other in turn until a read
 * error, a bad length or a vanished writer closes the socket. Bytes in `early_` are used up before
 * the TLS stream is read.
 */
#include "SimUploadStream.h"

#include <algorithm>
#include <cstring>

#include <boost/asio/read.hpp>
#include <boost/beast/ssl.hpp>

#include "UploadWriter.h"

namespace qorvisim {

namespace asio = boost::asio;
namespace beast = boost::beast;

SimUploadStream::SimUploadStream(std::unique_ptr<TlsStream> tls, std::string early, std::weak_ptr<UploadWriter> writer,
                                 int corruptRecord)
    : tls_(std::move(tls)), early_(std::move(early)), writer_(std::move(writer)), corruptRecord_(corruptRecord) {}

void SimUploadStream::Run() {
  ReadHead();
}

template <class Next>
void SimUploadStream::ReadExactly(char* into, size_t bytes, Next next) {
  const size_t early = std::min(bytes, early_.size() - earlyTaken_);
  std::memcpy(into, early_.data() + earlyTaken_, early);
  earlyTaken_ += early;
  if (early == bytes) return next();
  // Keeps this object, and the members being read into, alive until the read ends.
  auto self = shared_from_this();
  asio::async_read(*tls_, asio::buffer(into + early, bytes - early),
                   [self, next](const beast::error_code& error, size_t) {
                     if (error) return self->Close();
                     next();
                   });
}

void SimUploadStream::ReadHead() {
  ReadExactly(reinterpret_cast<char*>(&head_), sizeof(head_), [this] {
    if (head_.bytes == 0 || head_.bytes > wiroxwire::kUploadChunkBytes) return Close();
    ReadChunk();
  });
}

void SimUploadStream::ReadChunk() {
  std::shared_ptr<UploadWriter> writer = writer_.lock();
  if (!writer) return Close();
  chunk_ = writer->TakeBuffer(head_.bytes);
  ReadExactly(chunk_.data(), chunk_.size(), [this] {
    // Looked up again, since the writer may have gone during the read.
    std::shared_ptr<UploadWriter> writer = writer_.lock();
    if (!writer) return Close();
    // The head's `crc` stays as sent, so it no longer fits the changed chunk.
    if (++records_ == corruptRecord_) chunk_[chunk_.size() / 2] ^= 0x5A;
    // Offsets that int64_t can't hold become -1.
    const int64_t offset = head_.offset > static_cast<uint64_t>(INT64_MAX) ? -1 : static_cast<int64_t>(head_.offset);
    writer->Chunk(offset, head_.crc, std::move(chunk_));
    ReadHead();
  });
}

void SimUploadStream::Close() {
  beast::error_code ignored;
  beast::get_lowest_layer(*tls_).close(ignored);
}

}  // namespace qorvisim

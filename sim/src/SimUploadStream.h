// The sim's end of an upload's data stream: the TLS connection a client
// opened with "POST /upload/<ticket>" after `ul-ready`. Each record (an
// UploadChunkHead and the bytes) is read straight into the buffer handed to
// the upload's writer, which answers on the session; nothing is sent here.
// The stream ends when the upload is gone or the record is malformed.
#pragma once

#include <memory>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "TrackPoint.h"

namespace qorvisim {

class UploadWriter;

class SimUploadStream : public std::enable_shared_from_this<SimUploadStream> {
 public:
  using TlsStream = boost::beast::ssl_stream<boost::asio::ip::tcp::socket>;

  // `early` holds the bytes read past the request; the Nth record (from 1)
  // is damaged when `corruptRecord` is N, the sim's failure injection.
  SimUploadStream(std::unique_ptr<TlsStream> tls, std::string early, std::weak_ptr<UploadWriter> writer,
                  int corruptRecord);
  void Run();

 private:
  template <class Next>
  void ReadExactly(char* into, size_t bytes, Next next);
  void ReadHead();
  void ReadChunk();
  void Close();

  std::unique_ptr<TlsStream> tls_;
  std::string early_;
  size_t earlyTaken_ = 0;
  std::weak_ptr<UploadWriter> writer_;
  int corruptRecord_;
  int records_ = 0;
  wiroxwire::UploadChunkHead head_{};
  std::string chunk_;
};

}  // namespace qorvisim

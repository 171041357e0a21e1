// An upload's data stream: a TLS connection of its own to the session's
// server that carries the file's chunks as bare records (UploadChunkHead and
// the bytes), neither framed nor masked as session messages are. It opens
// with "POST /upload/<ticket>", takes the server only when it shows the
// session's certificate and writes the records in the order given; the
// answers come on the session. Runs on the session's network thread.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>

#include "WireFamily.h"

namespace wirox {

class UploadStream : public std::enable_shared_from_this<UploadStream> {
 public:
  using FailedFn = std::function<void(const std::string& reason)>;

  // `failed` is called at most once, never after Close.
  UploadStream(boost::asio::io_context& io, DataStreamTarget target, std::string ticket, FailedFn failed);
  void Open();
  // A record, sent once the stream is open and the ones before are written;
  // it is let go once written.
  void Send(std::shared_ptr<const std::string> record);
  void Close();

 private:
  using Tls = boost::asio::ssl::stream<boost::asio::ip::tcp::socket>;

  void OnConnected();
  bool ShowsSessionCertificate();
  void WriteNext();
  void Fail(const std::string& reason);

  DataStreamTarget target_;
  std::string ticket_;
  FailedFn failed_;
  boost::asio::ip::tcp::resolver resolver_;
  boost::asio::steady_timer openTimer_;
  Tls tls_;
  std::deque<std::shared_ptr<const std::string>> outbox_;
  bool open_ = false;
  bool writing_ = false;
  bool closed_ = false;
};

}  // namespace wirox

// Uploads on the wire. `ul-open` names the file by a key made of its path,
// size, time and description, and the server answers `ul-ready` with how many
// bytes of it it already holds and a ticket for a data stream (UploadStream):
// the chunks (at most 512 KiB, each with its CRC-32) go there from that
// offset, a few unacknowledged at a time, each answered by `ul-ack` on the
// session; `ul-finish` carries the whole file's MD5 and `ul-done` the
// server's file id and name. A refused chunk is sent again from the last
// acknowledged byte; after a lost connection the upload waits for the next
// login and opens again, going on where the server's copy ends. The file is
// read, checked and hashed on reader threads per upload (UploadReader); this
// side, on the network thread, sends and counts.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <string>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "Md5.h"
#include "ScramSha256.h"
#include "TrackPoint.h"
#include "TransferParams.h"
#include "UploadReader.h"
#include "UploadStream.h"
#include "WireFamily.h"
#include "WireFrame.h"
#include "WireHeader.h"

namespace wirox {

namespace {

using wiroxwire::Md5;
using wiroxwire::WireFrame;
using wiroxwire::WireHeader;

constexpr int kMaxRefusals = 3;

struct Upload {
  uint64_t channel = 0;
  UploadParams params;
  FILE* file = nullptr;
  uint64_t size = 0;
  std::string key;
  uint64_t acked = 0, sent = 0;
  std::deque<size_t> inFlight;  // sizes of the chunks sent and not yet answered, in order
  bool recovering = false;      // a chunk was refused: the rest in flight is answered first
  int refusals = 0;
  bool finishing = false;
  int percent = -1;
  std::string md5;              // the whole file's, once the reader has been through it
  std::unique_ptr<UploadReader> reader;
  unsigned run = 0;             // the reader's pieces that are wanted
  std::shared_ptr<UploadStream> stream;
  std::shared_ptr<wiroxwire::ChunkBuffers> buffers =
      std::make_shared<wiroxwire::ChunkBuffers>(UploadReader::BuffersToKeep());
  std::unique_ptr<boost::asio::steady_timer> resumeTimer;

  void CloseStream() {
    if (stream) stream->Close();
    stream.reset();
  }
  // Nothing more goes out until the server answers a new `ul-open`.
  void Halt() {
    reader->Pause();
    run = 0;  // what the reader still hands over is of the stream gone
    CloseStream();
    inFlight.clear();
    recovering = false;
    finishing = false;
  }
  ~Upload() {
    reader.reset();
    CloseStream();
    if (file != nullptr) std::fclose(file);
  }
};

void Message(uint64_t id, int code, int parameter) {
  Deliver(id, kMain, true,
          [&](AnyFn cb, void* user) { reinterpret_cast<FUNTransferMsgCB>(cb)(code, parameter, user); });
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class UploadFamily : public WireFamily {
 public:
  bool Handles(Family family) const override { return family == Family::Upload; }

  void OnStart(uint64_t id, WireLink& link) override {
    Forget(id, link);
    auto upload = std::make_unique<Upload>();
    upload->channel = id;
    {
      Library& lib = Library::Get();
      std::lock_guard<std::mutex> lock(lib.mutex);
      Channel* channel = lib.FindId(id);
      if (channel == nullptr || !channel->params) return;
      upload->params = static_cast<const UploadParams&>(*channel->params);
    }
    if (!link.IsLoggedIn()) return Message(id, WIROX_TRANSFER_FAILED, kResultNetwork);
    struct stat info{};
    upload->file = std::fopen(upload->params.path.c_str(), "rb");
    if (upload->file == nullptr || fstat(fileno(upload->file), &info) != 0 || !S_ISREG(info.st_mode)) {
      Log("cannot read the file to upload: " + upload->params.path);
      return Message(id, WIROX_TRANSFER_FAILED, kResultLocalFile);
    }
    upload->size = static_cast<uint64_t>(info.st_size);
    WireLink* wire = &link;
    upload->reader = std::make_unique<UploadReader>(
        upload->file, upload->size, upload->buffers,
        [this, wire, id](UploadPiece&& piece) {
          boost::asio::post(wire->Io(), [this, wire, id, piece = std::move(piece)]() mutable { OnPiece(id, piece, *wire); });
        },
        [this, wire, id](std::string md5) {
          boost::asio::post(wire->Io(), [this, wire, id, md5 = std::move(md5)]() mutable { OnHashed(id, md5, *wire); });
        });
    upload->key = Md5::Of(upload->params.path + '\n' + std::to_string(info.st_size) + '\n' +
                          std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec) + '\n' +
                          upload->params.kind + '\n' + upload->params.info);
    const uint32_t wireId = link.NewRequestId();
    Open(wireId, *upload, link);
    uploads_[wireId] = std::move(upload);
  }

  void OnEnd(uint64_t id, WireLink& link) override { Forget(id, link); }

  bool OnMessage(std::string_view type, const rapidjson::Document& header, std::string_view,
                 WireLink& link) override {
    if (type != "ul-ready" && type != "ul-ack" && type != "ul-done") return false;
    const uint32_t wireId = static_cast<uint32_t>(WireFrame::Int(header, "id", 0, 0, UINT32_MAX));
    auto found = uploads_.find(wireId);
    if (found == uploads_.end()) return true;
    Upload& upload = *found->second;
    const int result = static_cast<int>(WireFrame::Int(header, "result", kResultFailed));
    if (type == "ul-ready") {
      if (result != 0) return Fail(wireId, result), true;
      const int64_t offset = WireFrame::Int(header, "offset", -1, -1, INT64_MAX);
      const std::string_view ticket = WireFrame::String(header, "ticket");
      if (offset < 0 || static_cast<uint64_t>(offset) > upload.size || ticket.empty()) {
        return Fail(wireId, kResultFailed), true;
      }
      OnReady(wireId, upload, static_cast<uint64_t>(offset), std::string(ticket), link);
    } else if (type == "ul-ack") {
      OnAck(wireId, upload, result, link);
    } else {
      if (result != 0) return Fail(wireId, result), true;
      Finish(wireId, static_cast<int>(WireFrame::Int(header, "fileId", 0, 0, INT32_MAX)),
             std::string(WireFrame::String(header, "fileName")));
    }
    return true;
  }

  void OnLost(WireLink& link) override {
    int delayMs;
    {
      Library& lib = Library::Get();
      std::lock_guard<std::mutex> lock(lib.mutex);
      delayMs = lib.reconnectDelayMs;
    }
    for (auto& [wireId, upload] : uploads_) {
      upload->Halt();
      upload->resumeTimer = std::make_unique<boost::asio::steady_timer>(
          link.Io(), std::chrono::milliseconds(std::max(1000, 5 * delayMs)));
      const uint64_t channel = upload->channel;
      upload->resumeTimer->async_wait([this, channel](const boost::system::error_code& error) {
        if (!error) GiveUp(channel);
      });
    }
  }

  void OnLogin(WireLink& link) override {
    std::map<uint32_t, std::unique_ptr<Upload>> waiting;
    waiting.swap(uploads_);
    for (auto& [oldId, upload] : waiting) {
      upload->resumeTimer.reset();
      const uint32_t wireId = link.NewRequestId();
      Open(wireId, *upload, link);
      uploads_[wireId] = std::move(upload);
    }
  }

 private:
  static void Open(uint32_t wireId, const Upload& upload, WireLink& link) {
    WireHeader header("ul-open");
    header.Set("id", wireId)
        .Set("key", upload.key)
        .Set("name", BaseName(upload.params.path))
        .Set("size", static_cast<int64_t>(upload.size))
        .Set("kind", upload.params.kind)
        .Set("fileKind", upload.params.fileKind);
    if (!upload.params.info.empty()) header.Set("info", wiroxwire::ScramSha256::Base64Encode(upload.params.info));
    link.SendWire(header, {});
  }

  // The server's copy may end elsewhere than what it had acknowledged.
  void OnReady(uint32_t wireId, Upload& upload, uint64_t offset, std::string ticket, WireLink& link) {
    DataStreamTarget target = link.DataTarget();
    if (target.host.empty()) return Fail(wireId, kResultNetwork);
    upload.acked = upload.sent = offset;
    upload.inFlight.clear();
    upload.recovering = false;
    upload.finishing = false;
    upload.CloseStream();
    const uint64_t channel = upload.channel;
    upload.stream = std::make_shared<UploadStream>(
        link.Io(), std::move(target), std::move(ticket),
        [this, channel, wire = &link](const std::string& reason) { OnStreamFailed(channel, reason, *wire); });
    upload.stream->Open();
    upload.run = upload.reader->Restart(offset, static_cast<size_t>(wiroxwire::kUploadWindow));
    FinishWhenAcknowledged(wireId, upload, link);
  }

  // A lost data stream opens the upload again, which the server answers
  // with where its copy ends and a new ticket; should the session be lost
  // too, the upload waits for the next login as usual.
  void OnStreamFailed(uint64_t channel, const std::string& reason, WireLink& link) {
    Log(reason);
    auto found = std::find_if(uploads_.begin(), uploads_.end(),
                              [&](const auto& entry) { return entry.second->channel == channel; });
    if (found == uploads_.end()) return;
    const uint32_t oldId = found->first;
    if (link.IsLoggedIn()) link.SendWire(WireHeader("cancel").Set("id", oldId), {});
    if (++found->second->refusals > kMaxRefusals) return Fail(oldId, kResultNetwork);
    std::unique_ptr<Upload> upload = std::move(found->second);
    uploads_.erase(found);
    upload->Halt();
    const uint32_t wireId = link.NewRequestId();
    if (link.IsLoggedIn()) Open(wireId, *upload, link);
    uploads_[wireId] = std::move(upload);
  }

  void OnPiece(uint64_t channel, UploadPiece& piece, WireLink& link) {
    auto found = std::find_if(uploads_.begin(), uploads_.end(), [&](const auto& entry) {
      return entry.second->channel == channel && entry.second->run == piece.run;
    });
    if (found == uploads_.end() || found->second->recovering) return;
    Upload& upload = *found->second;
    if (piece.failed) return Fail(found->first, kResultLocalFile);
    if (piece.bytes == 0) return;
    upload.stream->Send(std::move(piece.record));
    upload.sent = piece.offset + piece.bytes;
    upload.inFlight.push_back(piece.bytes);
  }

  void OnHashed(uint64_t channel, std::string& md5, WireLink& link) {
    auto found = std::find_if(uploads_.begin(), uploads_.end(),
                              [&](const auto& entry) { return entry.second->channel == channel; });
    if (found == uploads_.end()) return;
    found->second->md5 = std::move(md5);
    FinishWhenAcknowledged(found->first, *found->second, link);
  }

  // Only once the server is ready for the upload: it has a data stream then.
  static void FinishWhenAcknowledged(uint32_t wireId, Upload& upload, WireLink& link) {
    if (upload.stream && upload.acked == upload.size && upload.inFlight.empty() && !upload.finishing &&
        !upload.md5.empty()) {
      upload.finishing = true;
      link.SendWire(WireHeader("ul-finish").Set("id", wireId).Set("md5", upload.md5), {});
    }
  }

  void OnAck(uint32_t wireId, Upload& upload, int result, WireLink& link) {
    if (upload.inFlight.empty()) return;
    if (result == 0 && !upload.recovering) {
      upload.acked += upload.inFlight.front();
      upload.refusals = 0;
      upload.reader->Grant();
      Progress(upload);
    } else if (result != 0 && !upload.recovering) {
      Log("the server refused a chunk of an upload (result " + std::to_string(result) + "); sending it again");
      if (++upload.refusals > kMaxRefusals) return Fail(wireId, result);
      upload.recovering = true;
      upload.reader->Pause();
    }
    upload.inFlight.pop_front();
    if (upload.recovering && upload.inFlight.empty()) {
      upload.recovering = false;
      upload.sent = upload.acked;
      upload.run = upload.reader->Restart(upload.acked, static_cast<size_t>(wiroxwire::kUploadWindow));
    }
    FinishWhenAcknowledged(wireId, upload, link);
  }

  static void Progress(Upload& upload) {
    const int percent = upload.size == 0 ? 100 : static_cast<int>(upload.acked * 100 / upload.size);
    if (percent == upload.percent || percent >= 100) return;
    upload.percent = percent;
    Message(upload.channel, WIROX_TRANSFER_PROGRESS, percent);
  }

  void Finish(uint32_t wireId, int fileId, const std::string& fileName) {
    const uint64_t channelId = uploads_[wireId]->channel;
    uploads_.erase(wireId);
    {
      Library& lib = Library::Get();
      std::lock_guard<std::mutex> lock(lib.mutex);
      if (Channel* channel = lib.FindId(channelId); channel != nullptr && channel->params) {
        UploadParams& params = static_cast<UploadParams&>(*channel->params);
        params.finished = true;
        params.fileId = fileId;
        params.fileName = fileName;
      }
    }
    Message(channelId, WIROX_TRANSFER_FINISHED, 0);
  }

  void Fail(uint32_t wireId, int result) {
    const uint64_t channel = uploads_[wireId]->channel;
    uploads_.erase(wireId);
    Message(channel, WIROX_TRANSFER_FAILED, result);
  }

  void GiveUp(uint64_t channel) {
    for (auto it = uploads_.begin(); it != uploads_.end(); ++it) {
      if (it->second->channel != channel) continue;
      Log("an upload gave up waiting for the connection to come back");
      return Fail(it->first, kResultNetwork);
    }
  }

  void Forget(uint64_t channel, WireLink& link) {
    for (auto it = uploads_.begin(); it != uploads_.end();) {
      if (it->second->channel != channel) {
        ++it;
        continue;
      }
      if (link.IsLoggedIn()) link.SendWire(WireHeader("cancel").Set("id", it->first), {});
      it = uploads_.erase(it);
    }
  }

  std::map<uint32_t, std::unique_ptr<Upload>> uploads_;  // by wire id
};

}  // namespace

std::unique_ptr<WireFamily> MakeUploadFamily() { return std::make_unique<UploadFamily>(); }

}  // namespace wirox

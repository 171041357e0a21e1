// Uploads into the data folder. A file arrives in "uploads/partial/<key>.part"
// (the key is the client's name for it, 32 hex digits), so that an upload
// opened again, after a lost connection or a stop, goes on where the copy
// ends. The chunks come on the upload's data stream (SimUploadStream), which
// `ul-ready`'s ticket opens; they must come in order and match their CRC-32;
// at the end the whole file must match its MD5 and only then is it moved to
// "uploads/<id>/<name>" beside "uploads/<id>.json", its description. Each
// upload's chunks are written on a thread of its own (UploadWriter) and
// answered here, on the session, in the order they came.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include <boost/asio/post.hpp>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "ScramSha256.h"
#include "SimConnection.h"
#include "SimFamily.h"
#include "TaskDesk.h"
#include "TrackPoint.h"
#include "UploadWriter.h"
#include "WireFrame.h"
#include "WireHeader.h"

namespace qorvisim {

namespace {

namespace fs = std::filesystem;
using wiroxwire::WireFrame;
using wiroxwire::WireHeader;

constexpr int64_t kMaxFileBytes = int64_t{8} << 30;
constexpr size_t kMaxNameBytes = 200;

struct Incoming {
  std::string key, name, kind, info;
  int fileKind = 0;
  int64_t size = 0;
  uint64_t serial = 0;      // tells this upload's outcomes from those of one gone
  bool finishing = false;
  std::string expectedMd5;  // from `ul-finish`
  std::shared_ptr<UploadWriter> writer;  // the data stream holds it weakly
};

// A device configuration with no bytes would leave the device as it was while
// the write or the offline task reports success.
bool IsEmptyConfiguration(const Incoming& incoming) {
  constexpr size_t kOflFileTypeAt = 108;
  constexpr int kOflFileDevParam = 3;
  if (incoming.size != 0) return false;
  if (incoming.kind == "param") return true;
  if (incoming.kind != "offline" || incoming.info.size() < kOflFileTypeAt + 4) return false;
  int32_t fileType = 0;
  std::memcpy(&fileType, incoming.info.data() + kOflFileTypeAt, sizeof(fileType));
  return fileType == kOflFileDevParam;
}

bool IsKey(std::string_view key) {
  return key.size() == 32 && std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// The client's file name without any folder part; empty when nothing is left.
std::string SafeName(std::string_view name) {
  const size_t slash = name.find_last_of("/\\");
  std::string base(slash == std::string_view::npos ? name : name.substr(slash + 1));
  if (base == "." || base == ".." || base.size() > kMaxNameBytes ||
      std::any_of(base.begin(), base.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    return std::string();
  }
  return base;
}

class SimUploads : public SimFamily {
 public:
  explicit SimUploads(SimConnection& connection) : connection_(connection) {}

  bool OnMessage(std::string_view type, const rapidjson::Document& header, std::string_view) override {
    const uint32_t id = static_cast<uint32_t>(WireFrame::Int(header, "id", 0, 0, UINT32_MAX));
    if (type == "ul-open") {
      OnOpen(id, header);
    } else if (type == "ul-finish") {
      OnFinish(id, header);
    } else if (type == "cancel") {
      return incoming_.erase(id) > 0;
    } else {
      return false;
    }
    return true;
  }

  void OnClose() override { incoming_.clear(); }

 private:
  void Answer(const char* type, uint32_t id, int result, int64_t offset) {
    connection_.SendWire(WireHeader(type).Set("id", id).Set("result", result).Set("offset", offset).Value());
  }

  void OnOpen(uint32_t id, const rapidjson::Document& header) {
    SimHost& host = connection_.Host();
    const SimSettings settings = host.Settings();
    auto incoming = std::make_unique<Incoming>();
    incoming->key = WireFrame::String(header, "key");
    incoming->name = SafeName(WireFrame::String(header, "name"));
    incoming->kind = WireFrame::String(header, "kind");
    incoming->fileKind = static_cast<int>(WireFrame::Int(header, "fileKind", 0, INT32_MIN, INT32_MAX));
    incoming->size = WireFrame::Int(header, "size", -1, -1, kMaxFileBytes);
    auto info = wiroxwire::ScramSha256::Base64Decode(std::string(WireFrame::String(header, "info")));
    if (info) incoming->info = *info;
    if (settings.uploadResult != 0) return Answer("ul-ready", id, settings.uploadResult, 0);
    if (!IsKey(incoming->key) || incoming->name.empty() || incoming->size < 0 || !info ||
        IsEmptyConfiguration(*incoming)) {
      return Answer("ul-ready", id, kSimBadParameter, 0);
    }
    const fs::path partial = fs::path(host.DataDir()) / "uploads" / "partial";
    std::error_code error;
    fs::create_directories(partial, error);
    const fs::path part = partial / (incoming->key + ".part");
    const bool resume = fs::is_regular_file(part, error) && static_cast<int64_t>(fs::file_size(part, error)) <= incoming->size;
    FILE* file = host.DataDir().empty() ? nullptr : std::fopen(part.c_str(), resume ? "r+b" : "w+b");
    if (file == nullptr) return Answer("ul-ready", id, kSimStorage, 0);
    const int64_t offset = resume ? static_cast<int64_t>(fs::file_size(part, error)) : 0;
    incoming->serial = ++serials_;
    std::weak_ptr<SimConnection> weak = connection_.shared_from_this();
    incoming->writer = std::make_shared<UploadWriter>(
        file, incoming->size, offset, [this, weak, id, serial = incoming->serial](UploadWriter::Outcome&& outcome) {
          boost::asio::post(connection_.Io(), [this, weak, id, serial, outcome = std::move(outcome)] {
            if (auto alive = weak.lock()) OnWritten(id, serial, outcome);
          });
        });
    const std::string ticket = host.NewToken();
    host.OfferUploadTicket(ticket, incoming->writer);
    incoming_[id] = std::move(incoming);
    connection_.SendWire(
        WireHeader("ul-ready").Set("id", id).Set("result", 0).Set("offset", offset).Set("ticket", ticket).Value());
  }

  void OnFinish(uint32_t id, const rapidjson::Document& header) {
    auto found = incoming_.find(id);
    if (found == incoming_.end() || found->second->finishing) return Done(id, kSimFailed, 0, {});
    found->second->finishing = true;
    found->second->expectedMd5 = WireFrame::String(header, "md5");
    found->second->writer->Finish();
  }

  // A chunk written (or refused) or the file closed, on the network thread, in the order they came.
  void OnWritten(uint32_t id, uint64_t serial, const UploadWriter::Outcome& outcome) {
    auto found = incoming_.find(id);
    if (found == incoming_.end() || found->second->serial != serial) return;
    if (outcome.finished) {
      std::unique_ptr<Incoming> incoming = std::move(found->second);
      incoming_.erase(found);
      return Store(id, *incoming, outcome);
    }
    Answer("ul-ack", id, outcome.result, outcome.committed);
    const SimSettings settings = connection_.Host().Settings();
    const int64_t drop = found->second->size * settings.uploadDropPercent / 100;
    if (settings.uploadDropPercent > 0 && outcome.before < drop && outcome.committed >= drop) connection_.Close();
  }

  void Store(uint32_t id, const Incoming& incoming, const UploadWriter::Outcome& outcome) {
    const fs::path root = fs::path(connection_.Host().DataDir()) / "uploads";
    const fs::path part = root / "partial" / (incoming.key + ".part");
    std::error_code error;
    if (!outcome.written) return Done(id, kSimStorage, 0, {});
    if (outcome.committed != incoming.size || outcome.md5 != incoming.expectedMd5) {
      fs::remove(part, error);
      return Done(id, kSimChecksum, 0, {});
    }
    // The id names an offline file too: the task desk gives it, from the ids of its own records.
    const int fileId = connection_.Host().Tasks().NewUploadId();
    const std::string name = "uploads/" + std::to_string(fileId) + "/" + incoming.name;
    fs::create_directories(root / std::to_string(fileId), error);
    fs::rename(part, root / std::to_string(fileId) / incoming.name, error);
    if (error || !WriteDescription(root / (std::to_string(fileId) + ".json"), incoming, fileId, name)) {
      return Done(id, kSimStorage, 0, {});
    }
    if (incoming.kind == "offline") connection_.Host().Tasks().AddUploadedOfflineFile(fileId, incoming.info);
    Done(id, 0, fileId, name);
  }

  void Done(uint32_t id, int result, int fileId, const std::string& name) {
    connection_.SendWire(
        WireHeader("ul-done").Set("id", id).Set("result", result).Set("fileId", fileId).Set("fileName", name).Value());
  }

  static bool WriteDescription(const fs::path& path, const Incoming& incoming, int fileId, const std::string& name) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("id");
    w.Int(fileId);
    w.Key("name");
    w.String(name.c_str());
    w.Key("file");
    w.String(incoming.name.c_str());
    w.Key("size");
    w.Int64(incoming.size);
    w.Key("kind");
    w.String(incoming.kind.c_str());
    w.Key("fileKind");
    w.Int(incoming.fileKind);
    w.Key("info");
    w.String(wiroxwire::ScramSha256::Base64Encode(incoming.info).c_str());
    w.EndObject();
    std::ofstream out(path);
    out << buffer.GetString() << '\n';
    return static_cast<bool>(out);
  }

  SimConnection& connection_;
  std::map<uint32_t, std::unique_ptr<Incoming>> incoming_;
  uint64_t serials_ = 0;
};

}  // namespace

std::unique_ptr<SimFamily> MakeSimUploads(SimConnection& connection) { return std::make_unique<SimUploads>(connection); }

}  // namespace qorvisim

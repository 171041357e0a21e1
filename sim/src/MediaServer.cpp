#include "MediaServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include <rapidjson/document.h>

#include "Jt1078Packet.h"
#include "Jt1078Reassembler.h"
#include "SceneEncoder.h"
#include "StreamHeader.h"
#include "VoiceCodec.h"

namespace qorvisim {

using boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kMaxRequestLine = 4096;
constexpr int kNoChannel = -9;
constexpr int kMaxSnapshots = 16;
// Play-control codes of a live stream that the sim acts on.
constexpr int kControlClose = 0;
constexpr int kControlPause = 2;
constexpr int kControlResume = 3;

struct StreamRequest {
  std::string op;
  std::string idno;
  int channel = 0;
  int stream = 0;
  int count = 1;   // snapshots
  int codec = 10;  // voice
  int code = -1;   // play control
};

bool ParseRequest(const std::string& line, StreamRequest* request) {
  rapidjson::Document doc;
  doc.Parse(line.c_str());
  if (doc.HasParseError() || !doc.IsObject()) return false;
  auto text = [&](const char* name) {
    return doc.HasMember(name) && doc[name].IsString() ? std::string(doc[name].GetString()) : std::string();
  };
  auto number = [&](const char* name) { return doc.HasMember(name) && doc[name].IsInt() ? doc[name].GetInt() : 0; };
  request->op = text("op");
  request->idno = text("idno");
  request->channel = number("channel");
  request->stream = number("stream");
  if (doc.HasMember("count")) request->count = number("count");
  if (doc.HasMember("codec")) request->codec = number("codec");
  if (doc.HasMember("code")) request->code = number("code");
  return !request->op.empty();
}

std::string Answer(int result, const SceneClip* clip) {
  if (!clip) return "{\"result\":" + std::to_string(result) + "}\n";
  return "{\"result\":0,\"video\":" + std::to_string(mediawire::kVideoH264) + ",\"width\":" + std::to_string(clip->width) +
         ",\"height\":" + std::to_string(clip->height) + ",\"fps\":" + std::to_string(clip->fps) +
         ",\"audio\":" + std::to_string(clip->audioCodec) + "}\n";
}

}  // namespace

class MediaServerImpl : public std::enable_shared_from_this<MediaServerImpl> {
 public:
  MediaServerImpl(Fleet fleet, MediaSettings settings, std::string address, unsigned short port)
      : fleet_(std::move(fleet)), settings_(settings), address_(std::move(address)), port_(port) {}

  bool Start(std::string* error) {
    try {
      tcp::endpoint endpoint(boost::asio::ip::make_address(address_), port_);
      acceptor_.open(endpoint.protocol());
      acceptor_.set_option(tcp::acceptor::reuse_address(true));
      acceptor_.bind(endpoint);
      acceptor_.listen();
      port_ = acceptor_.local_endpoint().port();
    } catch (const std::exception& e) {
      *error = std::string("media port: ") + e.what();
      return false;
    }
    Accept();
    ioThread_ = std::thread([this] { io_.run(); });
    return true;
  }

  void Stop() {
    boost::asio::post(io_, [this] {
      boost::system::error_code ignored;
      acceptor_.close(ignored);
    });
    if (ioThread_.joinable()) ioThread_.join();
    std::list<std::thread> threads;
    {
      std::lock_guard lock(lock_);
      stopping_ = true;
      for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
      threads.swap(threads_);
    }
    wake_.notify_all();
    for (auto& thread : threads) thread.join();
  }

  unsigned short Port() const { return port_; }

  void Update(const std::function<void(MediaSettings&)>& change) {
    std::lock_guard lock(lock_);
    change(settings_);
  }

  int OpenStreams() const { return streams_.load(); }
  long long VoiceFramesReceived() const { return voiceFramesReceived_.load(); }

 private:
  void Accept() {
    acceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
      if (error) return;
      std::lock_guard lock(lock_);
      if (stopping_) return;
      ReapFinished();
      openFds_.push_back(socket.native_handle());
      threads_.emplace_back(&MediaServerImpl::Serve, this, std::move(socket));
      Accept();
    });
  }

  // Joins the connection threads that have ended; called under the lock.
  void ReapFinished() {
    for (auto it = threads_.begin(); it != threads_.end();) {
      auto done = std::find(finished_.begin(), finished_.end(), it->get_id());
      if (done == finished_.end()) {
        ++it;
        continue;
      }
      finished_.erase(done);
      it->join();
      it = threads_.erase(it);
    }
  }

  MediaSettings Settings() const {
    std::lock_guard lock(lock_);
    return settings_;
  }

  const SimDevice* FindDevice(const std::string& idno, std::string* plate) const {
    for (const auto& vehicle : fleet_.vehicles) {
      for (const auto& device : vehicle.devices) {
        if (device.idno == idno) {
          *plate = vehicle.plate;
          return &device;
        }
      }
    }
    return nullptr;
  }

  // The clip of a channel, encoded at its first request and kept.
  std::shared_ptr<const SceneClip> Clip(const std::string& plate, int channel, int stream, std::string* error) {
    const MediaSettings settings = Settings();
    SceneRequest request;
    request.plate = plate;
    request.channel = channel;
    request.width = stream == 0 ? settings.mainWidth : settings.subWidth;
    request.height = stream == 0 ? settings.mainHeight : settings.subHeight;
    request.fps = settings.fps;
    request.frames = settings.clipFrames;
    request.gop = settings.gop;
    request.audioCodec = settings.audioCodec;
    const std::string key = plate + "/" + std::to_string(channel) + "/" + std::to_string(request.width) + "x" +
                            std::to_string(request.height);
    std::lock_guard lock(clipLock_);
    auto found = clips_.find(key);
    if (found != clips_.end()) return found->second;
    auto clip = EncodeScene(request, error);
    if (clip) clips_[key] = clip;
    return clip;
  }

  bool ReadLine(tcp::socket& socket, std::string* line) {
    boost::system::error_code error;
    char c = 0;
    while (line->size() < kMaxRequestLine) {
      if (boost::asio::read(socket, boost::asio::buffer(&c, 1), error) != 1) return false;
      if (c == '\n') return true;
      line->push_back(c);
    }
    return false;
  }

  bool Send(tcp::socket& socket, const std::string& bytes) {
    boost::system::error_code error;
    boost::asio::write(socket, boost::asio::buffer(bytes), error);
    return !error;
  }

  // Waits until `when`; false when the server stops.
  bool WaitUntil(Clock::time_point when) {
    std::unique_lock lock(lock_);
    return !wake_.wait_until(lock, when, [this] { return stopping_; });
  }

  void Serve(tcp::socket socket) {
    std::string line;
    StreamRequest request;
    if (ReadLine(socket, &line) && ParseRequest(line, &request)) {
      if (request.op == "live") ServeLive(socket, request);
      if (request.op == "snapshot") ServeSnapshot(socket, request);
      if (request.op == "talk" || request.op == "listen" || request.op == "broadcast") ServeVoice(socket, request);
    }
    boost::system::error_code ignored;
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    std::lock_guard lock(lock_);
    openFds_.remove(socket.native_handle());
    socket.close(ignored);
    finished_.push_back(std::this_thread::get_id());
  }

  void ServeLive(tcp::socket& socket, const StreamRequest& request) {
    const MediaSettings settings = Settings();
    std::string plate;
    const SimDevice* device = FindDevice(request.idno, &plate);
    if (settings.refuseCode != 0) {
      Send(socket, Answer(settings.refuseCode, nullptr));
      return;
    }
    if (!device || request.channel < 0 || request.channel >= device->channels || request.stream < 0 ||
        request.stream > 1) {
      Send(socket, Answer(kNoChannel, nullptr));
      return;
    }
    std::string error;
    auto clip = Clip(plate, request.channel, request.stream, &error);
    if (!clip) {
      Send(socket, Answer(kNoChannel, nullptr));
      return;
    }
    if (!Send(socket, Answer(0, clip.get()))) return;
    ++streams_;
    StreamClip(socket, *clip, device->sim, request.channel);
    --streams_;
  }

  // The device of a request, or the refusal code to answer with.
  int CheckChannel(const StreamRequest& request, std::string* plate, std::string* sim) const {
    const MediaSettings settings = Settings();
    if (settings.refuseCode != 0) return settings.refuseCode;
    const SimDevice* device = FindDevice(request.idno, plate);
    if (!device || request.channel < 0 || request.channel >= device->channels) return kNoChannel;
    *sim = device->sim;
    return 0;
  }

  // Pictures of the channel's scene, taken one clip frame apart: a line with
  // the count, then per picture a line with its size and the JPEG bytes.
  void ServeSnapshot(tcp::socket& socket, const StreamRequest& request) {
    std::string plate, sim;
    const int refused = CheckChannel(request, &plate, &sim);
    const int count = std::clamp(request.count, 1, kMaxSnapshots);
    if (refused != 0) {
      Send(socket, Answer(refused, nullptr));
      return;
    }
    const MediaSettings settings = Settings();
    SceneRequest scene;
    scene.plate = plate;
    scene.channel = request.channel;
    scene.width = settings.mainWidth;
    scene.height = settings.mainHeight;
    scene.fps = settings.fps;
    if (!Send(socket, "{\"result\":0,\"count\":" + std::to_string(count) + "}\n")) return;
    for (int i = 0; i < count; ++i) {
      const std::string jpeg = SnapshotJpeg(scene, i * settings.fps);
      if (!Send(socket, "{\"size\":" + std::to_string(jpeg.size()) + "}\n" + jpeg)) return;
    }
  }

  // Voice: "listen" sends the channel's sound; "talk" sends back every audio
  // frame it receives; "broadcast" only receives.
  void ServeVoice(tcp::socket& socket, const StreamRequest& request) {
    std::string plate, sim;
    const int refused = CheckChannel(request, &plate, &sim);
    if (refused != 0 || (request.codec != 1 && request.codec != 2 && request.codec != 10 && request.codec != 11)) {
      Send(socket, Answer(refused != 0 ? refused : kNoChannel, nullptr));
      return;
    }
    if (!Send(socket, "{\"result\":0,\"audio\":" + std::to_string(request.codec) + "}\n")) return;
    ++streams_;
    if (request.op == "listen") {
      ListenLoop(socket, request, sim);
    } else {
      ReceiveLoop(socket, request.op == "talk");
    }
    --streams_;
  }

  void ListenLoop(tcp::socket& socket, const StreamRequest& request, const std::string& sim) {
    mediawire::VoiceCodec codec(static_cast<uint16_t>(request.codec));
    const int samples = codec.FrameSamples();
    const auto start = Clock::now();
    uint16_t sequence = 0;
    for (int64_t n = 0;; ++n) {
      const int64_t stamp = n * samples / 8;
      if (!WaitUntil(start + std::chrono::milliseconds(stamp))) return;
      mediawire::Frame frame;
      frame.type = mediawire::DataType::Audio;
      frame.payloadType = mediawire::PayloadTypeOfAudio(static_cast<uint16_t>(request.codec));
      frame.sim = sim;
      frame.channel = static_cast<uint8_t>(request.channel + 1);
      frame.timestampMs = static_cast<uint64_t>(stamp);
      frame.data = codec.Encode(ToneSamples(660, n * samples, samples));
      std::string bytes;
      mediawire::AppendPackets(frame, sequence, bytes);
      if (!Send(socket, bytes)) return;
    }
  }

  void ReceiveLoop(tcp::socket& socket, bool echo) {
    mediawire::Jt1078Reassembler reassembler;
    uint16_t sequence = 0;
    char buffer[8192];
    for (;;) {
      boost::system::error_code error;
      const size_t n = socket.read_some(boost::asio::buffer(buffer), error);
      if (error || n == 0) return;
      std::string replies;
      for (auto& frame : reassembler.Feed(buffer, n)) {
        if (frame.type != mediawire::DataType::Audio) continue;
        ++voiceFramesReceived_;
        if (echo) mediawire::AppendPackets(frame, sequence, replies);
      }
      if (!replies.empty() && !Send(socket, replies)) return;
    }
  }

  // The last play-control code the client sent since the previous call, -1 for none.
  int ReadControl(tcp::socket& socket, std::string& pending) {
    boost::system::error_code error;
    const size_t available = socket.available(error);
    if (error || available == 0) return -1;
    std::string bytes(std::min<size_t>(available, kMaxRequestLine), '\0');
    bytes.resize(socket.read_some(boost::asio::buffer(bytes), error));
    pending += bytes;
    int code = -1;
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      StreamRequest control;
      if (ParseRequest(pending.substr(0, end), &control) && control.op == "ctrl") code = control.code;
    }
    if (pending.size() > kMaxRequestLine) pending.clear();
    return code;
  }

  // Sends the clip again and again with fresh time stamps until the client
  // leaves or the server stops.
  void StreamClip(tcp::socket& socket, const SceneClip& clip, const std::string& sim, int channel) {
    const auto start = Clock::now();
    const int frameMs = 1000 / clip.fps;
    uint16_t sequence = 0;
    int64_t lastKeyMs = 0, lastMs = 0;
    bool paused = false;
    bool waitKey = false;  // a resumed stream starts again at a key frame
    std::string controls;
    for (int64_t n = 0;; ++n) {
      const EncodedFrame& video = clip.video[static_cast<size_t>(n % int64_t(clip.video.size()))];
      const int64_t stamp = n * frameMs;
      if (!WaitUntil(start + std::chrono::milliseconds(stamp))) return;
      switch (ReadControl(socket, controls)) {
        case kControlClose: return;
        case kControlPause: paused = true; break;
        case kControlResume: paused = false; waitKey = true; break;
        default: break;
      }
      if (paused || (waitKey && !video.key)) continue;
      waitKey = false;
      mediawire::Frame frame;
      frame.type = video.key ? mediawire::DataType::VideoI : mediawire::DataType::VideoP;
      frame.payloadType = mediawire::kPtH264;
      frame.sim = sim;
      frame.channel = static_cast<uint8_t>(channel + 1);
      frame.timestampMs = static_cast<uint64_t>(stamp);
      frame.lastIFrameGapMs = static_cast<uint16_t>(stamp - lastKeyMs);
      frame.lastFrameGapMs = static_cast<uint16_t>(stamp - lastMs);
      frame.data = video.data;
      if (video.key) lastKeyMs = stamp;
      lastMs = stamp;
      std::string bytes;
      mediawire::AppendPackets(frame, sequence, bytes);
      const std::string& sound = clip.audio[static_cast<size_t>(n % int64_t(clip.audio.size()))];
      if (!sound.empty()) {
        frame.type = mediawire::DataType::Audio;
        frame.payloadType = mediawire::PayloadTypeOfAudio(clip.audioCodec);
        frame.data = sound;
        mediawire::AppendPackets(frame, sequence, bytes);
      }
      if (!Send(socket, bytes)) return;
    }
  }

  Fleet fleet_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  MediaSettings settings_;
  bool stopping_ = false;
  std::list<int> openFds_;
  std::list<std::thread> threads_;
  std::list<std::thread::id> finished_;
  std::mutex clipLock_;
  std::map<std::string, std::shared_ptr<const SceneClip>> clips_;
  std::atomic<int> streams_{0};
  std::atomic<long long> voiceFramesReceived_{0};
  std::string address_;
  unsigned short port_;
  boost::asio::io_context io_;
  tcp::acceptor acceptor_{io_};
  std::thread ioThread_;
};

MediaServer::MediaServer(Fleet fleet, MediaSettings settings, std::string address, unsigned short port)
    : impl_(std::make_shared<MediaServerImpl>(std::move(fleet), settings, std::move(address), port)) {}

MediaServer::~MediaServer() { Stop(); }

bool MediaServer::Start(std::string* error) { return impl_->Start(error); }

void MediaServer::Stop() { impl_->Stop(); }

unsigned short MediaServer::Port() const { return impl_->Port(); }

void MediaServer::Update(const std::function<void(MediaSettings&)>& change) { impl_->Update(change); }

int MediaServer::OpenStreams() const { return impl_->OpenStreams(); }

long long MediaServer::VoiceFramesReceived() const { return impl_->VoiceFramesReceived(); }

}  // namespace qorvisim

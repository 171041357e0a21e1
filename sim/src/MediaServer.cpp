/*
 * Serves simulated video, sound, pictures and recordings over TLS. A client sends one JSON request
 * line; its session token is checked, the op picks a handler, and the handler answers with a JSON
 * line, followed by packets or further lines where the op has them. One thread accepts connections
 * and gives each its own thread with blocking reads and writes. Scenes are encoded once, cached
 * and looped to fill a stream of any length. One mutex guards the settings, the stop flag and the
 * lists of sockets and threads, and its condition variable lets a stop wake the streams that sleep
 * between frames.
 */
#include "MediaServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <openssl/pem.h>
#include <rapidjson/document.h>

#include "Certificate.h"
#include "Jt1078Packet.h"
#include "Jt1078Reassembler.h"
#include "Movement.h"
#include "PinStore.h"
#include "PlaybackInfo.h"
#include "RecordArchive.h"
#include "SceneEncoder.h"
#include "StreamHeader.h"
#include "VoiceCodec.h"

namespace qorvisim {

using boost::asio::ip::tcp;
using MediaSocket = boost::asio::ssl::stream<tcp::socket>;
using Clock = std::chrono::steady_clock;

namespace {

// Bounds the request line, the bytes taken by one look for controls, and the unfinished control
// text kept between two looks.
constexpr size_t kMaxRequestLine = 4096;
constexpr int kNoRight = -2;
constexpr int kNoChannel = -9;
constexpr int kLiveDeviceOffline = -3;
constexpr int kMaxSnapshots = 16;
// Play-control codes of a live stream, in the order of the client's menu:
// close sound and pictures, close sound, close pictures, main stream, sub
// stream, pause, resume; 7 (close talk-back) concerns no live stream.
constexpr int kControlClose = 0;
constexpr int kControlCloseAudio = 1;
constexpr int kControlCloseVideo = 2;
constexpr int kControlMainStream = 3;
constexpr int kControlSubStream = 4;
constexpr int kControlPause = 5;
constexpr int kControlResume = 6;
constexpr int kPasswordRequired = -18;
constexpr int kDeviceOffline = -15;
constexpr int kDefaultAudioChannel = 98;
// Downloads gather packets until they hold this many bytes, so that small frames do not cost a
// write of their own.
constexpr size_t kSendBatch = 64 * 1024;
// A paused playback looks for controls at this interval, so a resume takes effect after about 20
// ms at the latest.
constexpr int kPausePollMs = 20;
constexpr int kToneHz = 660;
constexpr int kMaxSlowMs = 10000;

// One structure for the opening request of every op and for the control lines sent later on the
// same connection. The initial values stand for members the client left out; a handler reads just
// the fields its op uses.
struct StreamRequest {
  std::string op;
  std::string token;  // of the session the request comes from
  std::string idno;
  int channel = 0;
  int stream = 0;
  int count = 1;   // snapshots
  int codec = 10;  // voice
  int code = -1;   // play control
  // Searches, playbacks and downloads.
  int location = 0, fileType = 2, year = 0, month = 0, day = 0, recordType = -1, begin = 0, end = 0, alarm = 0;
  unsigned alarmMaskLow = 0, alarmMaskHigh = 0;
  int resourceType = 0, streamType = 0, storageType = 0;
  std::string name, password;
  int iframe = 0, speed = 0, back = 0, paused = 0, slow = 0;
  // Playback controls.
  int on = 0, level = 0, ms = -1;
};

// Fails only for text that is no JSON object or has no op. A member that is missing or of the
// wrong type reads as an empty text or 0, so the handlers must check ranges themselves.
bool ParseRequest(const std::string& line, StreamRequest* request) {
  rapidjson::Document doc;
  doc.Parse(line.c_str());
  if (doc.HasParseError() || !doc.IsObject()) return false;
  auto text = [&](const char* name) {
    return doc.HasMember(name) && doc[name].IsString() ? std::string(doc[name].GetString()) : std::string();
  };
  auto number = [&](const char* name) { return doc.HasMember(name) && doc[name].IsInt() ? doc[name].GetInt() : 0; };
  request->op = text("op");
  request->token = text("token");
  request->idno = text("idno");
  request->channel = number("channel");
  request->stream = number("stream");
  // Members whose default is not 0 are set only if present: without "count" the request keeps 1,
  // while a "count" that is no integer becomes 0.
  if (doc.HasMember("count")) request->count = number("count");
  if (doc.HasMember("codec")) request->codec = number("codec");
  if (doc.HasMember("code")) request->code = number("code");
  request->location = number("location");
  if (doc.HasMember("fileType")) request->fileType = number("fileType");
  request->year = number("year");
  request->month = number("month");
  request->day = number("day");
  if (doc.HasMember("recordType")) request->recordType = number("recordType");
  request->begin = number("begin");
  request->end = number("end");
  request->alarm = number("alarm");
  request->alarmMaskLow = static_cast<unsigned>(number("alarmMaskLow"));
  request->alarmMaskHigh = static_cast<unsigned>(number("alarmMaskHigh"));
  request->resourceType = number("resourceType");
  request->streamType = number("streamType");
  request->storageType = number("storageType");
  request->name = text("name");
  request->password = text("password");
  request->iframe = number("iframe");
  request->speed = number("speed");
  request->back = number("back");
  request->paused = number("paused");
  request->slow = number("slow");
  request->on = number("on");
  request->level = number("level");
  if (doc.HasMember("ms")) request->ms = number("ms");
  return !request->op.empty();
}

// With a clip the result is 0 whatever `result` says, and the line also describes the pictures and
// sound to come. Refusals therefore pass a null clip. The line feed ends the answer: what follows
// it on the connection is read by other rules.
std::string Answer(int result, const SceneClip* clip) {
  if (!clip) return "{\"result\":" + std::to_string(result) + "}\n";
  return "{\"result\":0,\"video\":" + std::to_string(mediawire::kVideoH264) + ",\"width\":" + std::to_string(clip->width) +
         ",\"height\":" + std::to_string(clip->height) + ",\"fps\":" + std::to_string(clip->fps) +
         ",\"audio\":" + std::to_string(clip->audioCodec) + "}\n";
}

// How a recording is being played: the controls the client sent so far.
struct PlayState {
  bool paused = false;
  int speed = 0;  // 2^speed times as fast
  int back = 0;   // > 0: key frames backwards, 2^(back-1) times as fast
  bool iframe = false;
  int slowMs = 0;  // added to the time between two pictures
  // The place of a seek not yet carried out, in milliseconds from the start of the recording;
  // PlayRecording sets it back to -1 once it has jumped.
  int seekMs = -1;

  // Ops it does not know change nothing, so a stray line does not disturb the playback.
  void Apply(const StreamRequest& control) {
    if (control.op == "pause") paused = control.on != 0;
    // Clamped to -4..5, which Factor turns into speeds from 1/16 to 32 times.
    if (control.op == "speed") speed = std::clamp(control.level, -4, 5);
    // A level of 0 goes back to playing forwards; 5, the highest, gives 2^4 = 16 times backwards.
    if (control.op == "back") back = std::clamp(control.level, 0, 5);
    if (control.op == "iframe") iframe = control.on != 0;
    if (control.op == "seek" && control.ms >= 0) seekMs = control.ms;
    if (control.op == "slow") SetSlow(control.ms);
  }
  void SetSlow(int ms) { slowMs = std::clamp(ms, 0, kMaxSlowMs); }
  // A P frame needs the frames before it to be decoded, so playing backwards can show key frames
  // only. PlayRecording also leaves out the sound in this mode.
  bool KeyFramesOnly() const { return iframe || back > 0; }
  // Playing backwards takes precedence over the speed: back 3 gives 4 whatever `speed` is.
  // Forwards, speed 3 gives 8 and speed -2 gives 1/4.
  double Factor() const { return back > 0 ? double(1 << (back - 1)) : speed >= 0 ? double(1 << speed) : 1.0 / (1 << -speed); }
};

// Decoding can start only at a key frame, so a wanted position is moved back to one. In a clip of
// 100 frames with keys at 0 and 50, frame 170 is clip frame 70 and the walk ends at 150. Frame 0
// is the lowest result, also for a negative `n`. The clip must have frames.
int64_t KeyAtOrBefore(const SceneClip& clip, int64_t n) {
  while (n > 0 && !clip.video[static_cast<size_t>(n % int64_t(clip.video.size()))].key) --n;
  return std::max<int64_t>(n, 0);
}

// A stream's frame numbers run on past the clip's end: with 100 frames in the clip, frame 230 is
// clip frame 30. `n` must not be negative.
const EncodedFrame& LoopedVideo(const SceneClip& clip, int64_t n) {
  return clip.video[static_cast<size_t>(n % int64_t(clip.video.size()))];
}

// Bytes of the frames [from, to), without walking a long recording: whole loops are multiplied and
// only the rest is added up. With frame sizes 10, 2 and 3 a loop has 15 bytes, so frames 0 to 6
// have 2 * 15 + 10 = 40, and [1, 7) has 40 - 10 = 30.
int64_t RecordingBytes(const SceneClip& clip, int64_t from, int64_t to) {
  int64_t loop = 0;
  for (const auto& frame : clip.video) loop += static_cast<int64_t>(frame.data.size());
  const int64_t size = static_cast<int64_t>(clip.video.size());
  auto upTo = [&](int64_t n) {
    int64_t bytes = n / size * loop;
    for (int64_t i = 0; i < n % size; ++i) bytes += static_cast<int64_t>(clip.video[static_cast<size_t>(i)].data.size());
    return bytes;
  };
  return upTo(to) - upTo(from);
}

// A transparent frame that tells the client where the played stream stands ("seek", "end").
std::string Marker(const char* what, uint16_t& sequence) {
  // The caller's counter is used, so that markers and media frames of a connection share one
  // numbering.
  mediawire::Frame frame;
  frame.type = mediawire::DataType::Transparent;
  frame.data = what;
  std::string bytes;
  mediawire::AppendPackets(frame, sequence, bytes);
  return bytes;
}

// The name is put in as it stands, so it must hold no character that JSON wants escaped. The size
// comes from the caller, since it has to be worked out from the file's type and clip.
std::string FileLine(const ArchiveFile& file, int64_t size) {
  return "{\"name\":\"" + file.name + "\",\"year\":" + std::to_string(file.year) +
         ",\"month\":" + std::to_string(file.month) + ",\"day\":" + std::to_string(file.day) +
         ",\"begin\":" + std::to_string(file.beginSecond) + ",\"end\":" + std::to_string(file.endSecond) +
         ",\"channel\":" + std::to_string(file.channel) + ",\"alarm\":" + std::to_string(file.alarmBits) +
         ",\"recordType\":" + std::to_string(file.recordType) + ",\"size\":" + std::to_string(size) + "}\n";
}

// Needs an answer that ends in a closing brace and a line feed: the line feed goes, the brace
// turns into a comma, and the new member closes the object again. {"result":0} with size 900
// becomes {"result":0,"size":900}.
std::string WithSize(std::string answer, int64_t size) {
  answer.pop_back();  // "}\n"
  answer.back() = ',';
  return answer + "\"size\":" + std::to_string(size) + "}\n";
}

}  // namespace

// The connection threads and the I/O thread hold a plain `this`, so the object must outlive them.
// MediaServer sees to that by stopping the server in its destructor, which joins them all.
class MediaServerImpl : public std::enable_shared_from_this<MediaServerImpl> {
 public:
  MediaServerImpl(Fleet fleet, MediaSettings settings, std::string address, unsigned short port)
      : fleet_(std::move(fleet)), settings_(settings), damage_(settings.damage), address_(std::move(address)),
        port_(port) {}

  // Admission and StreamClip ask this same object, so a change made to it from outside also
  // reaches live streams that are already running.
  std::shared_ptr<MediaPasses> Passes() const { return passes_; }
  // Empty until Start has loaded the certificate.
  std::string Fingerprint() const { return fingerprint_; }

  // Also after Stop: the server listens again on the port it had.
  bool Start(std::string* error) {
    // The fingerprint doubles as the sign that a certificate is loaded. A restart keeps the first
    // one, so a client that remembers the fingerprint still recognises the server.
    if (fingerprint_.empty() && !LoadCertificate(error)) return false;
    {
      std::lock_guard lock(lock_);
      stopping_ = false;
    }
    // The previous run() ended for lack of work and left the context stopped; without this the
    // next run() would return at once.
    io_.restart();
    try {
      tcp::endpoint endpoint(boost::asio::ip::make_address(address_), port_);
      acceptor_.open(endpoint.protocol());
      // Lets a restart bind the same port while connections of the previous run are still winding
      // down in the system.
      acceptor_.set_option(tcp::acceptor::reuse_address(true));
      acceptor_.bind(endpoint);
      acceptor_.listen();
      // With port 0 the system picks one. Keeping the number lets Port() report it and makes a
      // later Start listen there again.
      port_ = acceptor_.local_endpoint().port();
    } catch (const std::exception& e) {
      *error = std::string("media port: ") + e.what();
      return false;
    }
    // Must be queued before the thread starts, because run() returns as soon as the context has no
    // work.
    Accept();
    ioThread_ = std::thread([this] { io_.run(); });
    return true;
  }

  // A second Stop must not leave a closing handler queued for the next Start.
  void Stop() {
    if (!ioThread_.joinable()) return;
    // An acceptor must not be used from two threads at once, so it is closed on the I/O thread.
    // Closing cancels the waiting accept, whose handler then queues no other, and run() comes to
    // its end.
    boost::asio::post(io_, [this] {
      boost::system::error_code ignored;
      acceptor_.close(ignored);
    });
    // Once this thread has ended no connection can be added, so the lists taken below are
    // complete.
    if (ioThread_.joinable()) ioThread_.join();
    std::list<std::thread> threads;
    {
      std::lock_guard lock(lock_);
      stopping_ = true;
      // A shutdown makes blocked reads and writes return, yet leaves the descriptor to the thread
      // that owns the socket. Closing it here would free the number for reuse while that thread
      // still works with it.
      for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
      // The threads are joined from a list of their own, outside the lock: Serve takes the lock on
      // its way out, so joining under it would wait forever.
      threads.swap(threads_);
    }
    // Reaches the streams that sleep in WaitUntil between two frames, which the socket shutdown
    // does not wake.
    wake_.notify_all();
    for (auto& thread : threads) thread.join();
    std::lock_guard lock(lock_);
    // The threads behind these ids are joined. An id left here could match a later thread, because
    // the system may reuse ids, and ReapFinished would then wait for a connection still at work.
    finished_.clear();
  }

  unsigned short Port() const { return port_; }

  // `change` runs under the lock, which is not recursive, so it must not call back into this
  // server. Handlers mostly work on a copy taken at their start; the list of offline devices is
  // looked up anew for each frame of a "listen".
  void Update(const std::function<void(MediaSettings&)>& change) {
    std::lock_guard lock(lock_);
    change(settings_);
  }

  int OpenStreams() const { return streams_.load(); }
  long long VoiceFramesReceived() const { return voiceFramesReceived_.load(); }

  // Only shuts the sockets down. The voice loops see their next read or write fail, leave, and
  // take themselves off the lists.
  void HangUpVoice() {
    std::lock_guard lock(lock_);
    for (int fd : voiceFds_) ::shutdown(fd, SHUT_RDWR);
  }

 private:
  void Accept() {
    acceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
      // This is how Stop ends the chain: closing the acceptor brings an error here, and no further
      // accept is queued.
      if (error) return;
      std::lock_guard lock(lock_);
      if (stopping_) return;
      // Threads that ended stay joinable until the next connection arrives or the server stops.
      ReapFinished();
      // Listed before its thread exists, so that Stop can break off a connection even in its TLS
      // handshake.
      openFds_.push_back(socket.native_handle());
      // Started under the lock, which Serve needs before it can report its end; its entry in
      // `threads_` is therefore in place before its id can appear in `finished_`.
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
      // A thread reports its id as its last act under the lock, which the caller now holds. It
      // needs the lock no more, so this join is short and cannot deadlock.
      it->join();
      it = threads_.erase(it);
    }
  }

  // Returns a copy, so a handler works with one consistent set of values without holding the lock.
  MediaSettings Settings() const {
    std::lock_guard lock(lock_);
    return settings_;
  }

  // A device by its IDNO, or a vehicle's main device by the vehicle's IDNO
  // (its plate), as searches on the storage server name it.
  const SimDevice* FindDevice(const std::string& idno, std::string* plate) const {
    // Read without the lock, since the fleet does not change after construction; the pointer
    // returned stays valid as long as the server. The first match in fleet order wins, and `plate`
    // is left alone if there is none.
    for (const auto& vehicle : fleet_.vehicles) {
      for (const auto& device : vehicle.devices) {
        if (device.idno == idno || (vehicle.plate == idno && &device == &vehicle.devices.front())) {
          *plate = vehicle.plate;
          return &device;
        }
      }
    }
    return nullptr;
  }

  // The index of the vehicle a device belongs to, -1 for none.
  int VehicleIndex(const std::string& idno) const {
    std::string plate;
    const SimDevice* device = FindDevice(idno, &plate);
    for (size_t i = 0; device && i < fleet_.vehicles.size(); ++i) {
      const auto& devices = fleet_.vehicles[i].devices;
      // The device pointer lies in exactly one vehicle's array, so comparing addresses finds the
      // owner without comparing names again.
      if (device >= devices.data() && device < devices.data() + devices.size()) return static_cast<int>(i);
    }
    return -1;
  }

  // Where the vehicle was `second` seconds into the recorded day, as the
  // block that goes with each key frame of a playback.
  void AppendPlaybackInfo(int vehicle, double second, uint16_t& sequence, std::string& out) const {
    if (vehicle < 0) return;
    mediawire::Frame frame;
    frame.type = mediawire::DataType::Transparent;
    frame.data = PlaybackInfoBlock(Movement(Settings().seed).At(vehicle, second));
    mediawire::AppendPackets(frame, sequence, out);
  }

  // The clip of a channel, encoded at its first request and kept.
  std::shared_ptr<const SceneClip> Clip(const std::string& plate, int channel, int stream, std::string* error) {
    // May take long at the first request for a clip, as the scene is encoded on the calling
    // connection's thread. Null means the encoding failed, with the reason in `error`.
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
    // Only plate, channel and picture size tell clips apart. Main and sub streams of equal size
    // share one clip, and a cached clip stays as it was encoded when other settings change.
    const std::string key = plate + "/" + std::to_string(channel) + "/" + std::to_string(request.width) + "x" +
                            std::to_string(request.height);
    // Held through the encoding, so two connections that want the same new clip encode it once. It
    // is not `lock_`, so accepting connections and reading settings go on meanwhile.
    std::lock_guard lock(clipLock_);
    auto found = clips_.find(key);
    if (found != clips_.end()) return found->second;
    auto clip = EncodeScene(request, error);
    // A failure is not kept, so the next request tries again.
    if (clip) clips_[key] = clip;
    return clip;
  }

  // Reads byte by byte so as to take nothing beyond the line feed: control lines or voice packets
  // may follow directly, and other code reads those. The longest line accepted has 4095 bytes
  // before its line feed.
  bool ReadLine(MediaSocket& socket, std::string* line) {
    boost::system::error_code error;
    char c = 0;
    while (line->size() < kMaxRequestLine) {
      if (boost::asio::read(socket, boost::asio::buffer(&c, 1), error) != 1) return false;
      if (c == '\n') return true;
      line->push_back(c);
    }
    return false;
  }

  // Writes all the bytes or fails; on false the callers give up the connection. `damage_` may be
  // null, which means the bytes go out unchanged.
  bool Send(MediaSocket& socket, const std::string& bytes) {
    if (damage_ && damage_->Any(WireDamage::kMedia)) return SendDamaged(socket, bytes);
    boost::system::error_code error;
    boost::asio::write(socket, boost::asio::buffer(bytes), error);
    return !error;
  }

  // A truncated piece is the connection's last: what follows would be read
  // as the rest of the piece cut short.
  bool SendDamaged(MediaSocket& socket, const std::string& bytes) {
    const WireDamage::Kind kind = damage_->Next(WireDamage::kMedia);
    // The damage is done to a copy, so the caller's text stays whole.
    std::string damaged = bytes;
    damage_->Apply(kind, damaged);
    boost::system::error_code error;
    boost::asio::write(socket, boost::asio::buffer(damaged), error);
    return !error && kind != WireDamage::kTruncated;
  }

  // Waits until `when`; false when the server stops.
  bool WaitUntil(Clock::time_point when) {
    // The predicate is tested even if `when` has passed, so a call with the present time does not
    // wait and just asks whether the server is stopping. The downloads use it that way.
    std::unique_lock lock(lock_);
    return !wake_.wait_until(lock, when, [this] { return stopping_; });
  }

  // The session server's key and certificate, or a throwaway pair of its own
  // without a data folder.
  bool LoadCertificate(std::string* error) {
    std::string keyPem, certPem;
    if (settings_.dataDir.empty()) {
      if (!Certificate::InMemory(&keyPem, &certPem, error)) return false;
    } else {
      std::string keyPath, certPath;
      if (!Certificate::Ensure(settings_.dataDir, &keyPath, &certPath, error)) return false;
      keyPem = ReadText(keyPath);
      certPem = ReadText(certPath);
    }
    SSL_CTX_set_min_proto_version(ssl_.native_handle(), TLS1_2_VERSION);
    boost::system::error_code code;
    ssl_.use_certificate_chain(boost::asio::buffer(certPem), code);
    // Skipped if the chain did not load, so that `code` still holds the first failure.
    if (!code) ssl_.use_private_key(boost::asio::buffer(keyPem), boost::asio::ssl::context::pem, code);
    if (code) {
      *error = "media port: cannot load the key and certificate: " + code.message();
      return false;
    }
    fingerprint_ = FingerprintOf(certPem);
    // Without a fingerprint Start would take the certificate as not loaded, so that counts as a
    // failure too.
    return !fingerprint_.empty();
  }

  static std::string ReadText(const std::string& path) {
    // A file that cannot be opened reads as empty text, which then fails when the certificate is
    // loaded.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static std::string FingerprintOf(const std::string& certPem) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(certPem.data(), static_cast<int>(certPem.size())), BIO_free);
    // Reads the first certificate in the text, which in a chain is the server's own, the one a
    // client sees and compares.
    std::unique_ptr<X509, decltype(&X509_free)> cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr,
                                                     X509_free);
    return cert ? wiroxwire::PinStore::Fingerprint(cert.get()) : std::string();
  }

  // Served only for a live session whose user sees the device; an unknown
  // device is left to the request's own answer.
  int Admission(const StreamRequest& request) const {
    // A token that is not held and a device of another company get the same code.
    if (!passes_->Holds(request.token)) return kNoRight;
    const int vehicle = VehicleIndex(request.idno);
    if (vehicle >= 0 && !passes_->Admits(request.token, fleet_.vehicles[static_cast<size_t>(vehicle)].company)) {
      return kNoRight;
    }
    return 0;
  }

  void Serve(tcp::socket plain) {
    // Taken before the socket is moved into the TLS stream; the number is needed at the end to
    // find the entry in `openFds_`.
    const int fd = plain.native_handle();
    MediaSocket socket(std::move(plain), ssl_);
    boost::system::error_code error;
    socket.handshake(boost::asio::ssl::stream_base::server, error);
    std::string line;
    StreamRequest request;
    // After a failed handshake or an unreadable request the connection closes without an answer.
    if (!error && ReadLine(socket, &line) && ParseRequest(line, &request)) {
      const int refused = Admission(request);
      if (refused != 0) {
        Send(socket, Answer(refused, nullptr));
      } else {
        Dispatch(socket, request);
      }
    }
    boost::system::error_code ignored;
    socket.lowest_layer().shutdown(tcp::socket::shutdown_both, ignored);
    // Removing the number and closing the socket happen under one lock. Otherwise Stop could shut
    // down a number that was closed and already belongs to another connection.
    std::lock_guard lock(lock_);
    openFds_.remove(fd);
    socket.lowest_layer().close(ignored);
    // Comes last, as it allows ReapFinished to join this thread.
    finished_.push_back(std::this_thread::get_id());
  }

  // The ops exclude one another, so at most one handler runs. An unknown op gets no answer and the
  // connection closes.
  void Dispatch(MediaSocket& socket, const StreamRequest& request) {
    if (request.op == "live") ServeLive(socket, request);
    if (request.op == "snapshot") ServeSnapshot(socket, request);
    if (request.op == "talk" || request.op == "listen" || request.op == "broadcast") ServeVoice(socket, request);
    if (request.op == "search") ServeSearch(socket, request);
    if (request.op == "playback") ServePlayback(socket, request);
    if (request.op == "download") ServeDownload(socket, request);
    if (request.op == "transparent") ServeTransparent(socket, request);
  }

  void ServeLive(MediaSocket& socket, const StreamRequest& request) {
    const MediaSettings settings = Settings();
    std::string plate;
    const SimDevice* device = FindDevice(request.idno, &plate);
    // A refusal code in the settings wins over every other check, so even an unknown device gets
    // that code.
    if (settings.refuseCode != 0) {
      Send(socket, Answer(settings.refuseCode, nullptr));
      return;
    }
    // Channels count from 0 here, so a device with 4 channels takes 0 to 3; stream 0 is the main
    // stream and 1 the sub stream.
    if (!device || request.channel < 0 || request.channel >= device->channels || request.stream < 0 ||
        request.stream > 1) {
      Send(socket, Answer(kNoChannel, nullptr));
      return;
    }
    if (IsOffline(request.idno)) {
      Send(socket, Answer(kLiveDeviceOffline, nullptr));
      return;
    }
    std::string error;
    // Fetched before the answer, which has to state the clip's size, frame rate and sound.
    auto clip = Clip(plate, request.channel, request.stream, &error);
    if (!clip) {
      Send(socket, Answer(kNoChannel, nullptr));
      return;
    }
    if (!Send(socket, Answer(0, clip.get()))) return;
    // Counted only once the answer has gone out, so refused requests do not show in OpenStreams.
    ++streams_;
    StreamClip(socket, clip, plate, device->sim, request);
    --streams_;
  }

  // The device of a request, or the refusal code to answer with.
  int CheckChannel(const StreamRequest& request, std::string* plate, std::string* sim) const {
    // Returns 0 if the channel can be served. `sim` is filled only then, while `plate` is set as
    // soon as the device is found.
    const MediaSettings settings = Settings();
    if (settings.refuseCode != 0) return settings.refuseCode;
    const SimDevice* device = FindDevice(request.idno, plate);
    if (!device || request.channel < 0 || request.channel >= device->channels) return kNoChannel;
    *sim = device->sim;
    return 0;
  }

  // Pictures of the channel's scene, taken one clip frame apart: a line with
  // the count, then per picture a line with its size and the JPEG bytes.
  void ServeSnapshot(MediaSocket& socket, const StreamRequest& request) {
    std::string plate, sim;
    const int refused = CheckChannel(request, &plate, &sim);
    // A count of 0 or less gives one picture and 50 gives 16, so the client must go by the count
    // in the answer.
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
      // The frame number moves on by `fps`, so at 25 frames a second the pictures show frames 0,
      // 25 and 50, a second of the scene apart.
      const std::string jpeg = SnapshotJpeg(scene, i * settings.fps);
      if (!Send(socket, "{\"size\":" + std::to_string(jpeg.size()) + "}\n" + jpeg)) return;
    }
  }

  // Voice: "listen" sends the channel's sound; "talk" sends back every audio
  // frame it receives; "broadcast" only receives.
  void ServeVoice(MediaSocket& socket, const StreamRequest& request) {
    std::string plate, sim;
    // Channel 98 asks for the device's default sound: its first channel's.
    StreamRequest checked = request;
    // Only the copy used for the check is changed. "listen" goes on with the original request, so
    // its frames carry 98 + 1 = 99 as their channel.
    if (checked.channel == kDefaultAudioChannel) checked.channel = 0;
    const int refused = CheckChannel(checked, &plate, &sim);
    if (refused != 0 || (request.codec != 1 && request.codec != 2 && request.codec != 10 && request.codec != 11)) {
      Send(socket, Answer(refused != 0 ? refused : kNoChannel, nullptr));
      return;
    }
    if (IsOffline(request.idno)) {
      Send(socket, Answer(kDeviceOffline, nullptr));
      return;
    }
    if (!Send(socket, "{\"result\":0,\"audio\":" + std::to_string(request.codec) + "}\n")) return;
    ++streams_;
    {
      // Listed only while the voice loop runs, and taken off before Serve closes the socket, so
      // HangUpVoice does not meet a number that has been closed.
      std::lock_guard lock(lock_);
      voiceFds_.push_back(socket.lowest_layer().native_handle());
    }
    if (request.op == "listen") {
      ListenLoop(socket, request, sim);
    } else {
      ReceiveLoop(socket, request.op == "talk", mediawire::DataType::Audio);
    }
    {
      std::lock_guard lock(lock_);
      voiceFds_.remove(socket.lowest_layer().native_handle());
    }
    --streams_;
  }

  // Compares the name just as the request gave it.
  bool IsOffline(const std::string& idno) const {
    std::lock_guard lock(lock_);
    const auto& offline = settings_.offlineDevices;
    return std::find(offline.begin(), offline.end(), idno) != offline.end();
  }

  // The channel's sound; while the device is offline nothing but an
  // "offline" mark, and an "online" mark when it is back.
  void ListenLoop(MediaSocket& socket, const StreamRequest& request, const std::string& sim) {
    mediawire::VoiceCodec codec(static_cast<uint16_t>(request.codec));
    const int samples = codec.FrameSamples();
    const auto start = Clock::now();
    uint16_t sequence = 0;
    bool offline = false;
    for (int64_t n = 0;; ++n) {
      // At 8000 samples a second a millisecond has 8 samples, so frames of 160 samples are 20 ms
      // apart. Working from `n` instead of adding up keeps rounding errors from growing.
      const int64_t stamp = n * samples / 8;
      // The time is counted from the start of the stream, so a slow write does not delay the
      // frames after it.
      if (!WaitUntil(start + std::chrono::milliseconds(stamp))) return;
      if (IsOffline(request.idno) != offline) {
        offline = !offline;
        if (!Send(socket, Marker(offline ? "offline" : "online", sequence))) return;
      }
      // `n` still counts while the device is offline, so after the gap time stamps and tone stand
      // where the clock does.
      if (offline) continue;
      mediawire::Frame frame;
      frame.type = mediawire::DataType::Audio;
      frame.payloadType = mediawire::PayloadTypeOfAudio(static_cast<uint16_t>(request.codec));
      frame.sim = sim;
      frame.channel = static_cast<uint8_t>(request.channel + 1);
      frame.timestampMs = static_cast<uint64_t>(stamp);
      // The tone starts at the stream's running sample number, so it continues from one frame to
      // the next without a jump.
      frame.data = codec.Encode(ToneSamples(660, n * samples, samples));
      std::string bytes;
      mediawire::AppendPackets(frame, sequence, bytes);
      if (!Send(socket, bytes)) return;
    }
  }

  // Runs until the client leaves or a shutdown of the socket breaks the blocking read; it does not
  // look at the stop flag itself.
  void ReceiveLoop(MediaSocket& socket, bool echo, mediawire::DataType kind) {
    // Lives through the whole loop, as a read may end in the middle of a packet whose rest comes
    // with the next one.
    mediawire::Jt1078Reassembler reassembler;
    uint16_t sequence = 0;
    char buffer[8192];
    for (;;) {
      boost::system::error_code error;
      const size_t n = socket.read_some(boost::asio::buffer(buffer), error);
      if (error || n == 0) return;
      std::string replies;
      for (auto& frame : reassembler.Feed(buffer, n)) {
        // Frames of another type are dropped, neither counted nor sent back.
        if (frame.type != kind) continue;
        if (kind == mediawire::DataType::Audio) ++voiceFramesReceived_;
        if (echo) mediawire::AppendPackets(frame, sequence, replies);
      }
      // The echoes of one read go out in one write.
      if (!replies.empty() && !Send(socket, replies)) return;
    }
  }

  // The control lines the client sent since the previous call.
  std::vector<StreamRequest> ReadControls(MediaSocket& socket, std::string& pending) {
    // Called between frames by the thread that sends them, so it first looks whether bytes are
    // there and returns an empty list if not, instead of waiting for the client.
    std::vector<StreamRequest> controls;
    boost::system::error_code error;
    // Bytes already decrypted, read from the socket but not yet decrypted,
    // or waiting on the socket.
    SSL* ssl = socket.native_handle();
    // Looking at the socket alone would miss a control that came in together with an earlier one:
    // its bytes have left the socket and wait inside the TLS layer.
    size_t available = static_cast<size_t>(SSL_pending(ssl)) + BIO_ctrl_pending(SSL_get_rbio(ssl));
    if (available == 0) available = socket.lowest_layer().available(error);
    if (error || available == 0) return controls;
    std::string bytes(std::min<size_t>(available, kMaxRequestLine), '\0');
    bytes.resize(socket.read_some(boost::asio::buffer(bytes), error));
    pending += bytes;
    // Complete lines are taken off the front, and a line still unfinished stays in `pending` for
    // the next call. Lines that do not parse are dropped.
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      StreamRequest control;
      if (ParseRequest(pending.substr(0, end), &control)) controls.push_back(std::move(control));
    }
    // Text this long without a line feed is no control line; dropping it keeps the buffer from
    // growing.
    if (pending.size() > kMaxRequestLine) pending.clear();
    return controls;
  }

  // The devices' current time: the wall clock, or the settings' start time
  // running on from when the server was made, as the session's clock does.
  std::time_t Now() const {
    // With a start time of 1000 the devices' clock reads 1030 half a minute after the server was
    // made. It follows the steady clock, so a change of the system time does not move it, and it
    // runs on through Stop and Start.
    const int64_t start = Settings().startTime;
    if (start == 0) return std::time(nullptr);
    const auto running = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - made_);
    return static_cast<std::time_t>(start + running.count());
  }

  // Made anew for each use, so the recorded days move along with Now() and follow a change of
  // `archiveDays`.
  RecordArchive Archive() const { return RecordArchive(Now(), Settings().archiveDays); }

  // The archive file a playback or download names, or the refusal code.
  int FindFile(const StreamRequest& request, std::string* plate, std::string* sim, ArchiveFile* file) const {
    // An unknown device and an unknown file name get the same code. `sim` is filled only on
    // success.
    const MediaSettings settings = Settings();
    if (settings.refuseCode != 0) return settings.refuseCode;
    const SimDevice* device = FindDevice(request.idno, plate);
    if (!device || !Archive().Find(request.idno, device->channels, request.name, file)) return kNoChannel;
    *sim = device->sim;
    return 0;
  }

  // FileSize and DownloadPicture both take their scene from here, with the same frame number, so
  // under unchanged settings the size listed is the size of the picture sent.
  SceneRequest PictureScene(const std::string& plate, int channel) const {
    const MediaSettings settings = Settings();
    SceneRequest scene;
    scene.plate = plate;
    scene.channel = channel;
    scene.width = settings.mainWidth;
    scene.height = settings.mainHeight;
    scene.fps = settings.fps;
    return scene;
  }

  // Sizes count the media data without packet headers. A picture has to be encoded to learn its
  // size; a minute of sound has 60 * 8000 = 480000 bytes; a recording counts its video frames, not
  // its sound.
  int64_t FileSize(const ArchiveFile& file, const std::string& plate, const SceneClip& clip) const {
    switch (file.fileType) {
      case kArchivePicture: return static_cast<int64_t>(
          SnapshotJpeg(PictureScene(plate, file.channel), file.beginSecond * clip.fps).size());
      case kArchiveAudio: return int64_t(file.endSecond - file.beginSecond) * 8000;  // G.711A: a byte a sample
      default: return RecordingBytes(clip, 0, int64_t(file.endSecond - file.beginSecond) * clip.fps);
    }
  }

  // A day's files of one type: a line with the count, then a line per file.
  void ServeSearch(MediaSocket& socket, const StreamRequest& request) {
    std::string plate;
    const MediaSettings settings = Settings();
    const SimDevice* device = FindDevice(request.idno, &plate);
    const bool kept = request.location == kArchiveDevice || request.location == kArchiveStorageServer ||
                      request.location == kArchiveDownloadServer;
    // A location outside the three known ones is refused just like an unknown device.
    if (settings.refuseCode != 0 || !device || !kept) {
      Send(socket, Answer(settings.refuseCode != 0 ? settings.refuseCode : kNoChannel, nullptr));
      return;
    }
    ArchiveQuery query;
    query.location = request.location;
    // The mask comes in two halves: high 1 and low 2 make 4294967298. The high half is widened
    // first, because a 32-bit value cannot be shifted by 32.
    query.alarmMask = (static_cast<unsigned long long>(request.alarmMaskHigh) << 32) | request.alarmMaskLow;
    query.resourceType = request.resourceType;
    query.streamType = request.streamType;
    query.storageType = request.storageType;
    query.fileType = request.fileType;
    query.year = request.year;
    query.month = request.month;
    query.day = request.day;
    query.recordType = request.recordType;
    query.channel = request.channel;
    query.beginSecond = request.begin;
    query.endSecond = request.end;
    query.alarmType = request.alarm;
    const auto files = Archive().Search(request.idno, device->channels, query);
    std::string reply = "{\"result\":0,\"count\":" + std::to_string(files.size()) + "}\n";
    for (const auto& file : files) {
      std::string error;
      auto clip = Clip(plate, file.channel, 0, &error);
      if (!clip) {
        // The reply is put together before anything is sent, so a failure at a later file can
        // still be answered as a plain refusal.
        Send(socket, Answer(kNoChannel, nullptr));
        return;
      }
      reply += FileLine(file, FileSize(file, plate, *clip));
    }
    Send(socket, reply);
  }

  void ServePlayback(MediaSocket& socket, const StreamRequest& request) {
    std::string plate, sim, error;
    ArchiveFile file;
    const int refused = FindFile(request, &plate, &sim, &file);
    // Sound and picture files can be downloaded but not played.
    if (refused != 0 || file.fileType != kArchiveRecording) {
      Send(socket, Answer(refused != 0 ? refused : kNoChannel, nullptr));
      return;
    }
    const std::string password = Settings().playbackPassword;
    // Asked for after the file was found, so a wrong file name is refused as such whatever the
    // password. Without a password in the settings none is checked.
    if (!password.empty() && request.password != password) {
      Send(socket, Answer(kPasswordRequired, nullptr));
      return;
    }
    auto clip = Clip(plate, file.channel, 0, &error);
    if (!clip || !Send(socket, Answer(0, clip.get()))) return;
    ++streams_;
    PlayRecording(socket, *clip, sim, file, request);
    --streams_;
  }

  // Only appends packets to `out`; the caller decides when they are sent.
  void SendFrame(const SceneClip& clip, int64_t n, const std::string& sim, int channel, bool withSound,
                 uint16_t& sequence, std::string& out) {
    // Whole milliseconds: 25 frames a second give 40, and 30 give 33. The clip's frame rate must
    // not be 0.
    const int frameMs = 1000 / clip.fps;
    const EncodedFrame& video = LoopedVideo(clip, n);
    mediawire::Frame frame;
    frame.type = video.key ? mediawire::DataType::VideoI : mediawire::DataType::VideoP;
    frame.payloadType = mediawire::kPtH264;
    frame.sim = sim;
    // Channels count from 0 in the simulator and from 1 in the packets.
    frame.channel = static_cast<uint8_t>(channel + 1);
    frame.timestampMs = static_cast<uint64_t>(n * frameMs);
    frame.data = video.data;
    mediawire::AppendPackets(frame, sequence, out);
    // The sound loops by its own length, which may differ from that of the pictures; an empty
    // entry means that no sound goes with this frame.
    const std::string& sound = clip.audio[static_cast<size_t>(n % int64_t(clip.audio.size()))];
    if (!withSound || sound.empty()) return;
    // The same frame object is used again, so the sound carries the picture's time stamp, device
    // and channel.
    frame.type = mediawire::DataType::Audio;
    frame.payloadType = mediawire::PayloadTypeOfAudio(clip.audioCodec);
    frame.data = sound;
    mediawire::AppendPackets(frame, sequence, out);
  }

  // Plays the recording from the key frame at or before the begin, paced by
  // the time stamps and the speed, acting on the client's controls; ends
  // with an "end" marker.
  void PlayRecording(MediaSocket& socket, const SceneClip& clip, const std::string& sim, const ArchiveFile& file,
                     const StreamRequest& request) {
    const int frameMs = 1000 / clip.fps;
    const int64_t total = int64_t(file.endSecond - file.beginSecond) * clip.fps;
    // The request gives begin and end in milliseconds from the start of the file: at 40 ms a
    // frame, an end of 10000 stops before frame 250. An end not after the begin plays to the end
    // of the file.
    const int64_t endFrame = request.end > request.begin ? std::min<int64_t>(total, request.end / frameMs) : total;
    PlayState state;
    state.paused = request.paused != 0;
    state.speed = request.speed;
    state.back = request.back;
    state.iframe = request.iframe != 0;
    state.SetSlow(request.slow);
    const int vehicle = VehicleIndex(request.idno);
    // The inner limits keep the start within the recording, or at 0 for an empty one. A begin of
    // 5000 ms at 40 ms a frame is frame 125; with a key frame every 50 frames, playing starts at
    // 100.
    int64_t n = KeyAtOrBefore(clip, std::min<int64_t>(request.begin / frameMs, std::max<int64_t>(total - 1, 0)));
    uint16_t sequence = 0;
    std::string controls;
    auto next = Clock::now();
    for (;;) {
      // Applied in the order they came, so of several seeks read at once the last one counts.
      for (const auto& control : ReadControls(socket, controls)) state.Apply(control);
      // Handled before the pause, so that a seek also works, and is marked, while the playback is
      // paused.
      if (state.seekMs >= 0) {
        n = KeyAtOrBefore(clip, std::min<int64_t>(state.seekMs / frameMs, std::max<int64_t>(total - 1, 0)));
        state.seekMs = -1;
        // The new place is due at once; the old due time belonged to a frame that is no longer
        // next.
        next = Clock::now();
        if (!Send(socket, Marker("seek", sequence))) return;
      }
      if (state.paused) {
        // Moves the due time along with the clock. Otherwise a resumed playback would rush through
        // frames to make up for the pause.
        next = Clock::now() + std::chrono::milliseconds(kPausePollMs);
        if (!WaitUntil(next)) return;
        continue;
      }
      // Below 0 comes from playing backwards past the first frame, which ends the playback just as
      // the last frame does.
      if (n < 0 || n >= endFrame) {
        Send(socket, Marker("end", sequence));
        return;
      }
      // Frames left out here still take their time below, so key frames come as far apart as in
      // the recording, divided by the speed.
      if (!state.KeyFramesOnly() || LoopedVideo(clip, n).key) {
        std::string bytes;
        if (LoopedVideo(clip, n).key) {
          // Goes ahead of the picture it belongs to. The time is in seconds of the day: in a file
          // that begins at 3600, frame 50 at 25 frames a second is at 3602.
          AppendPlaybackInfo(vehicle, file.beginSecond + static_cast<double>(n) / clip.fps, sequence, bytes);
        }
        SendFrame(clip, n, sim, file.channel, !state.KeyFramesOnly(), sequence, bytes);
        if (!Send(socket, bytes)) return;
      }
      n += state.back > 0 ? -1 : 1;
      next += std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double, std::milli>(frameMs / state.Factor() + state.slowMs));
      if (!WaitUntil(next)) return;
    }
  }

  // A whole file or a span of a recording as fast as the client takes it:
  // an answer with the byte count, then the frames.
  void ServeDownload(MediaSocket& socket, const StreamRequest& request) {
    std::string plate, sim, error;
    ArchiveFile file;
    const int refused = FindFile(request, &plate, &sim, &file);
    auto clip = refused == 0 ? Clip(plate, file.channel, 0, &error) : nullptr;
    if (!clip) {
      Send(socket, Answer(refused != 0 ? refused : kNoChannel, nullptr));
      return;
    }
    ++streams_;
    // Each of the three sends its own answer, since the members and the size differ by file type.
    if (file.fileType == kArchiveRecording) DownloadRecording(socket, *clip, sim, file, request);
    if (file.fileType == kArchiveAudio) DownloadAudio(socket, file, sim);
    if (file.fileType == kArchivePicture) DownloadPicture(socket, *clip, file, plate);
    --streams_;
  }

  void DownloadRecording(MediaSocket& socket, const SceneClip& clip, const std::string& sim,
                         const ArchiveFile& file, const StreamRequest& request) {
    const int frameMs = 1000 / clip.fps;
    const int64_t total = int64_t(file.endSecond - file.beginSecond) * clip.fps;
    const int64_t last = request.end > request.begin ? std::min<int64_t>(total, request.end / frameMs) : total;
    // Starts at a key frame so that the part can be decoded by itself; the size below therefore
    // covers the frames from there, not from the begin asked for.
    const int64_t first = KeyAtOrBefore(clip, std::min<int64_t>(request.begin / frameMs, last));
    // The size is that of the video data without packet headers, and the frames go out without
    // sound, so a client that adds up the data it gets arrives at this number.
    if (!Send(socket, WithSize(Answer(0, &clip), RecordingBytes(clip, first, last)))) return;
    uint16_t sequence = 0;
    std::string bytes;
    for (int64_t n = first; n < last; ++n) {
      SendFrame(clip, n, sim, file.channel, false, sequence, bytes);
      // The last frame is not held back, so the remaining packets go out even if the batch is not
      // full.
      if (bytes.size() < kSendBatch && n + 1 < last) continue;
      if (!WaitUntil(Clock::now()) || !Send(socket, bytes)) return;
      bytes.clear();
    }
  }

  void DownloadAudio(MediaSocket& socket, const ArchiveFile& file, const std::string& sim) {
    mediawire::VoiceCodec codec(mediawire::kAudioG711A);
    const int samples = codec.FrameSamples();
    // One G.711A byte per sample, the same sum as in FileSize, so that listing and download agree.
    const int64_t total = int64_t(file.endSecond - file.beginSecond) * 8000;
    if (!Send(socket, "{\"result\":0,\"audio\":" + std::to_string(mediawire::kAudioG711A) +
                          ",\"size\":" + std::to_string(total) + "}\n")) {
      return;
    }
    uint16_t sequence = 0;
    std::string bytes;
    for (int64_t at = 0; at < total; at += samples) {
      mediawire::Frame frame;
      frame.type = mediawire::DataType::Audio;
      frame.payloadType = mediawire::kPtG711A;
      frame.sim = sim;
      frame.channel = static_cast<uint8_t>(file.channel + 1);
      frame.timestampMs = static_cast<uint64_t>(at / 8);
      // The last frame is cut to the samples that are left, so the frames add up to the size
      // announced.
      frame.data = codec.Encode(ToneSamples(kToneHz, at, static_cast<int>(std::min<int64_t>(samples, total - at))));
      mediawire::AppendPackets(frame, sequence, bytes);
      // As for recordings, gathers a batch but lets the last frame through.
      if (bytes.size() < kSendBatch && at + samples < total) continue;
      if (!WaitUntil(Clock::now()) || !Send(socket, bytes)) return;
      bytes.clear();
    }
  }

  void DownloadPicture(MediaSocket& socket, const SceneClip& clip, const ArchiveFile& file, const std::string& plate) {
    mediawire::Frame frame;
    frame.type = mediawire::DataType::Transparent;
    frame.data = SnapshotJpeg(PictureScene(plate, file.channel), file.beginSecond * clip.fps);
    uint16_t sequence = 0;
    std::string bytes;
    mediawire::AppendPackets(frame, sequence, bytes);
    // The size is that of the JPEG itself, without the packet headers around it.
    Send(socket, "{\"result\":0,\"size\":" + std::to_string(frame.data.size()) + "}\n" + bytes);
  }

  // Transparent data: the device answers every text with the same text.
  void ServeTransparent(MediaSocket& socket, const StreamRequest& request) {
    std::string plate;
    const MediaSettings settings = Settings();
    // Neither the channel nor the offline list is looked at here: a known device is enough.
    if (settings.refuseCode != 0 || !FindDevice(request.idno, &plate)) {
      Send(socket, Answer(settings.refuseCode != 0 ? settings.refuseCode : kNoChannel, nullptr));
      return;
    }
    if (!Send(socket, "{\"result\":0}\n")) return;
    ++streams_;
    // Only transparent frames are sent back; sound arriving here is dropped and not counted as
    // voice.
    ReceiveLoop(socket, true, mediawire::DataType::Transparent);
    --streams_;
  }

  // What the client's play controls left of a live stream.
  struct LiveState {
    bool audio = true, video = true, paused = false;
    bool waitKey = false;  // a resumed or switched stream starts again at a key frame
    int stream = 0;
    // Returns false if the client closed the stream. No code turns sound or pictures on again, so
    // once closed they stay off for this connection. Codes it does not know change nothing.
    bool Apply(int code) {
      switch (code) {
        case kControlClose: return false;
        case kControlCloseAudio: audio = false; break;
        case kControlCloseVideo: video = false; break;
        // Choosing the stream already running causes no wait. A wait that is already due is kept,
        // even if a second switch leads back to the first stream.
        case kControlMainStream: waitKey = waitKey || stream != 0; stream = 0; break;
        case kControlSubStream: waitKey = waitKey || stream != 1; stream = 1; break;
        case kControlPause: paused = true; break;
        // Without a pause before it, a resume changes nothing, so the pictures do not stop for a
        // key frame.
        case kControlResume: waitKey = waitKey || paused; paused = false; break;
        default: break;
      }
      return true;
    }
  };

  // Sends the channel's clip again and again with fresh time stamps until the
  // client leaves or the server stops; a switch to the other stream goes on
  // with that stream's clip at its next key frame.
  void StreamClip(MediaSocket& socket, std::shared_ptr<const SceneClip> clip, const std::string& plate,
                  const std::string& sim, const StreamRequest& request) {
    const auto start = Clock::now();
    // Taken once for the whole stream, so a switch relies on both clips having the same frame
    // rate; Clip takes it from one setting for both.
    const int frameMs = 1000 / clip->fps;
    uint16_t sequence = 0;
    int64_t lastKeyMs = 0, lastMs = 0;
    LiveState state;
    state.stream = request.stream;
    std::string controls;
    for (int64_t n = 0;; ++n) {
      // Grows on while the clip starts over, so the client sees one unbroken stream. Frames that
      // are late, say after a clip had to be encoded, follow without a wait until the schedule is
      // met again.
      const int64_t stamp = n * frameMs;
      // The token is asked for at each frame, so a live stream ends within about a frame's time of
      // its session.
      if (!WaitUntil(start + std::chrono::milliseconds(stamp)) || !passes_->Holds(request.token)) return;
      // Remembered so that the clip is fetched once after all controls have been applied, and not
      // at all if they lead back to the same stream.
      const int stream = state.stream;
      for (const auto& control : ReadControls(socket, controls)) {
        if (control.op == "ctrl" && !state.Apply(control.code)) return;
      }
      std::string error;
      if (state.stream != stream) clip = Clip(plate, request.channel, state.stream, &error);
      if (!clip) return;
      const EncodedFrame& video = clip->video[static_cast<size_t>(n % int64_t(clip->video.size()))];
      // `n` goes on during a pause, so a resumed stream shows the scene as it is now, not where it
      // was paused. While a key frame is awaited the sound is held back too.
      if (state.paused || (state.waitKey && !video.key)) continue;
      state.waitKey = false;
      mediawire::Frame frame;
      frame.sim = sim;
      frame.channel = static_cast<uint8_t>(request.channel + 1);
      frame.timestampMs = static_cast<uint64_t>(stamp);
      std::string bytes;
      if (state.video) {
        frame.type = video.key ? mediawire::DataType::VideoI : mediawire::DataType::VideoP;
        frame.payloadType = mediawire::kPtH264;
        // Worked out before `lastKeyMs` is moved on, so a key frame states the distance to the key
        // frame sent before it: with one every 50 frames of 40 ms that is 2000.
        frame.lastIFrameGapMs = static_cast<uint16_t>(stamp - lastKeyMs);
        frame.lastFrameGapMs = static_cast<uint16_t>(stamp - lastMs);
        frame.data = video.data;
        if (video.key) lastKeyMs = stamp;
        lastMs = stamp;
        mediawire::AppendPackets(frame, sequence, bytes);
      }
      const std::string& sound = clip->audio[static_cast<size_t>(n % int64_t(clip->audio.size()))];
      if (state.audio && !sound.empty()) {
        frame.type = mediawire::DataType::Audio;
        frame.payloadType = mediawire::PayloadTypeOfAudio(clip->audioCodec);
        frame.data = sound;
        mediawire::AppendPackets(frame, sequence, bytes);
      }
      // Nothing may be left to send if pictures are closed and this frame has no sound; the stream
      // stays open and goes on listening for controls.
      if (!bytes.empty() && !Send(socket, bytes)) return;
    }
  }

  Fleet fleet_;
  std::shared_ptr<MediaPasses> passes_ = std::make_shared<MediaPasses>();
  boost::asio::ssl::context ssl_{boost::asio::ssl::context::tls_server};
  std::string fingerprint_;
  // Guards the settings, the stop flag and the lists of descriptors and threads. It must not be
  // held while a connection thread that still needs it is joined.
  mutable std::mutex lock_;
  std::condition_variable wake_;
  MediaSettings settings_;
  const std::shared_ptr<WireDamage> damage_;  // set once: the connections read it unlocked
  // Start of the devices' running time in Now(); a restart does not reset it.
  const Clock::time_point made_ = Clock::now();
  bool stopping_ = false;
  // Kept only to shut connections down from outside; the sockets themselves belong to their Serve
  // threads.
  std::list<int> openFds_;
  std::list<int> voiceFds_;  // the voice connections among them
  std::list<std::thread> threads_;
  // Ids of threads that are done and wait to be joined by ReapFinished or Stop.
  std::list<std::thread::id> finished_;
  std::mutex clipLock_;
  // Entries stay for the server's life, one for each plate, channel and size that was asked for.
  // Streams hold a share of their clip and read it without the lock, which is why it is const.
  std::map<std::string, std::shared_ptr<const SceneClip>> clips_;
  std::atomic<int> streams_{0};
  std::atomic<long long> voiceFramesReceived_{0};
  std::string address_;
  unsigned short port_;
  // Declared before the acceptor, which uses it and so has to be made after it and destroyed
  // before it.
  boost::asio::io_context io_;
  tcp::acceptor acceptor_{io_};
  std::thread ioThread_;
};

// Opens nothing yet: the port and the certificate are taken in Start.
MediaServer::MediaServer(Fleet fleet, MediaSettings settings, std::string address, unsigned short port)
    : impl_(std::make_shared<MediaServerImpl>(std::move(fleet), settings, std::move(address), port)) {}

// Destroying a thread that has not been joined ends the program, so the server has to be stopped
// first. Stop does nothing if the server is not running.
MediaServer::~MediaServer() { Stop(); }

bool MediaServer::Start(std::string* error) { return impl_->Start(error); }

void MediaServer::Stop() { impl_->Stop(); }

unsigned short MediaServer::Port() const { return impl_->Port(); }

void MediaServer::Update(const std::function<void(MediaSettings&)>& change) { impl_->Update(change); }

int MediaServer::OpenStreams() const { return impl_->OpenStreams(); }

long long MediaServer::VoiceFramesReceived() const { return impl_->VoiceFramesReceived(); }

void MediaServer::HangUpVoice() { impl_->HangUpVoice(); }

std::shared_ptr<MediaPasses> MediaServer::Passes() const { return impl_->Passes(); }

std::string MediaServer::Fingerprint() const { return impl_->Fingerprint(); }

}  // namespace qorvisim

// Sixteen recorded D1 files of the sim's archive played at 4x in the playback
// window, one per cell of the JT/T 1078 grid, beside a bare FFmpeg decode of
// the same clips on 16 threads paced at the same speed, each for the same
// window of wall time, in turn within each iteration. The bare decode runs
// twice: once converting and scaling each picture into its cell's size and
// pixels with sws_scale, as any player must before a picture can be drawn,
// and once decoding alone. "frames/s" counts the pictures the players showed
// (or the bare decoder decoded) per second of wall time, "cpu_us/frame" the
// whole process's CPU time per picture; "ratio" is the playback's CPU a
// picture over the paced decode's scaled into the cells, "ratio_decode_only"
// over the paced decode's alone. The media server runs in a child process, so
// that its reading and sending of the recordings is not charged to the
// playback. The playback also runs as the record page shows it, with 1, 4, 9
// and 16 recordings in their layouts' cells.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <afxwin.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/RecordFleet.h"
#include "../tests/TodaysFiles.h"
#include "CellScaler.h"
#include "DlgRecPlayback.h"
#include "DlgRecPlaybackControl.h"
#include "MediaServer.h"
#include "RecordArchive.h"
#include "RecFileItem.h"
#include "Search.h"
#include "SceneEncoder.h"
#include "qt/ConfigSetting.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "strell_testhook.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kFiles = 16;
constexpr int kChannels = 4;
constexpr int kFastLevel = 2;  // 4x
constexpr int kWindowMs = 4000;

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

qorvisim::MediaSettings D1Settings() {
  qorvisim::MediaSettings settings;
  settings.mainWidth = 704;
  settings.mainHeight = 576;
  settings.startTime = qorvisim::EndOfDay(std::time(nullptr));  // all of today's recordings there
  return settings;
}

// The clip the sim plays for a channel of the bench's vehicle.
std::shared_ptr<const qorvisim::SceneClip> ChannelClip(int channel) {
  const qorvisim::MediaSettings settings = D1Settings();
  qorvisim::SceneRequest request;
  request.plate = "B-42001";
  request.channel = channel;
  request.width = settings.mainWidth;
  request.height = settings.mainHeight;
  request.fps = settings.fps;
  request.frames = settings.clipFrames;
  request.gop = settings.gop;
  std::string error;
  return qorvisim::EncodeScene(request, &error);
}

// Decodes the clip over and over, a picture every `period` at the most, until
// `deadline`, and brings each picture to the cell's size and pixels; returns
// the pictures decoded.
long long DecodePaced(const qorvisim::SceneClip& clip, CellSize cell, std::chrono::microseconds period,
                      std::chrono::steady_clock::time_point deadline) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->thread_count = 1;
  avcodec_open2(context, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  CellScaler scaler(cell);
  std::vector<uint8_t> padded;
  long long decoded = 0;
  auto due = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& encoded : clip.video) {
      std::this_thread::sleep_until(due);
      due += period;
      if (std::chrono::steady_clock::now() >= deadline) break;
      padded.assign(encoded.data.begin(), encoded.data.end());
      padded.resize(encoded.data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
      packet->data = padded.data();
      packet->size = static_cast<int>(encoded.data.size());
      avcodec_send_packet(context, packet);
      while (avcodec_receive_frame(context, frame) == 0) {
        ++decoded;
        scaler.Scale(*frame);
        av_frame_unref(frame);
      }
    }
  }
  packet->data = nullptr;
  packet->size = 0;
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  return decoded;
}

// Pictures and CPU time of one side over the iterations.
struct SideCost {
  long long frames = 0;
  double cpu = 0;
  double seconds = 0;

  double CpuUsPerFrame() const { return frames > 0 ? cpu * 1e6 / static_cast<double>(frames) : 0; }
  double FramesPerSecond() const { return seconds > 0 ? static_cast<double>(frames) / seconds : 0; }
};

// `files` clips decoded at the playback's speed for kWindowMs, each scaled
// into its cell when `cells` are given.
void MeasurePacedDecode(const std::vector<std::shared_ptr<const qorvisim::SceneClip>>& clips, int files,
                        const std::vector<CellSize>& cells, SideCost& cost) {
  const int fps = D1Settings().fps * (1 << kFastLevel);
  const std::chrono::microseconds period(1000000 / fps);
  const double cpuBefore = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::milliseconds(kWindowMs);
  std::vector<long long> counts(static_cast<size_t>(files), 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < files; ++i) {
    threads.emplace_back([&, i] {
      const CellSize cell = cells.empty() ? CellSize{} : cells[static_cast<size_t>(i)];
      counts[static_cast<size_t>(i)] = DecodePaced(*clips[static_cast<size_t>(i % kChannels)], cell, period, deadline);
    });
  }
  for (auto& thread : threads) thread.join();
  cost.cpu += ProcessCpuSeconds() - cpuBefore;
  cost.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (long long count : counts) cost.frames += count;
}

// The media server in a child process of its own, started before this process
// has any thread; it ends when the pipe to it closes.
constexpr const char* kMediaToken = "media-bench";
constexpr size_t kFingerprintChars = 64;  // SHA-256 in hex

class ServerProcess {
 public:
  ServerProcess() {
    int toParent[2], toChild[2];
    if (pipe(toParent) != 0 || pipe(toChild) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(toParent[0]);
      close(toChild[1]);
      qorvisim::MediaServer server(RecordFleet("B-42001"), D1Settings());
      std::string error;
      const unsigned short port = server.Start(&error) ? server.Port() : 0;
      server.Passes()->Grant(kMediaToken, 0);
      char fingerprint[kFingerprintChars] = {};
      server.Fingerprint().copy(fingerprint, sizeof(fingerprint));
      (void)!write(toParent[1], &port, sizeof(port));
      (void)!write(toParent[1], fingerprint, sizeof(fingerprint));
      char end = 0;
      while (read(toChild[0], &end, 1) > 0) {
      }
      server.Stop();
      _exit(0);
    }
    close(toParent[1]);
    close(toChild[0]);
    keepAlive_ = toChild[1];
    char fingerprint[kFingerprintChars] = {};
    if (child_ < 0 || read(toParent[0], &port_, sizeof(port_)) != static_cast<ssize_t>(sizeof(port_)) ||
        read(toParent[0], fingerprint, sizeof(fingerprint)) != static_cast<ssize_t>(sizeof(fingerprint))) {
      port_ = 0;
    }
    fingerprint_.assign(fingerprint, sizeof(fingerprint));
    close(toParent[0]);
  }
  ~ServerProcess() {
    if (keepAlive_ >= 0) close(keepAlive_);
    if (child_ > 0) waitpid(child_, nullptr, 0);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  unsigned short Port() const { return port_; }
  const std::string& Fingerprint() const { return fingerprint_; }

 private:
  pid_t child_ = -1;
  std::string fingerprint_;
  int keepAlive_ = -1;
  unsigned short port_ = 0;
};

// Today's recordings of the device so far.
std::vector<RecFileItem> DeviceRecordings() {
  std::vector<RecFileItem> files;
  for (const RecFileInfo& info : SearchTodaysFiles(REC_FILE_RECORDING)) {
    RecFileItem item{};
    item.info = info;
    item.nFileType = REC_FILE_RECORDING;
    item.nLocation = REC_LOC_DEVICE;
    files.push_back(item);
  }
  return files;
}

// The client size of each playing cell's video window.
std::vector<CellSize> CellSizes(CDlgRecPlaybackControl& bar, int files) {
  std::vector<CellSize> cells;
  for (int i = 0; i < files; ++i) {
    RECT client{};
    GetClientRect(bar.GetCellPlayback(i).GetVideoWnd(), &client);
    cells.push_back(CellSize{client.right, client.bottom});
  }
  return cells;
}

long long PicturesShown(CDlgRecPlaybackControl& bar, int files) {
  long long shown = 0;
  for (int i = 0; i < files; ++i) shown += std::max(StrellHookPlaybackPictures(bar.GetCellPlayback(i).GetHandle()), 0LL);
  return shown;
}

// `files` recordings played at once in a playback window of `size`, which
// lays them out in as many cells as it needs.
void PlayBesidePacedDecode(benchmark::State& state, int files, CSize size) {
  const ServerProcess server;
  if (server.Port() == 0) {
    state.SkipWithError("the media server did not start");
    return;
  }
  std::vector<std::shared_ptr<const qorvisim::SceneClip>> clips;
  for (int channel = 0; channel < kChannels; ++channel) clips.push_back(ChannelClip(channel));
  if (!clips.front()) {
    state.SkipWithError("no H.264 encoder");
    return;
  }
  StrellHookSetServer("127.0.0.1", server.Port(), server.Fingerprint().c_str(), kMediaToken);
  qt::ConfigValue dbMenu(L"CUSTOM", L"IS_OPEN_DB_MENU", 1, 0);
  qt::FleetVehicle wanted;
  wanted.idno = "42001";
  wanted.channels = kChannels;
  qt::AddFleetVehicle("B-42001", wanted);
  std::vector<RecFileItem> recordings = DeviceRecordings();
  if (recordings.empty()) {
    state.SkipWithError("no recordings in the archive");
    return;
  }
  // Early in the day a file plays in more than one cell, each over its own connection.
  std::vector<RecFileItem*> requests;
  for (int i = 0; i < files; ++i) requests.push_back(&recordings[static_cast<size_t>(i) % recordings.size()]);
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), L"pane", WS_POPUP | WS_VISIBLE, CRect(CPoint(0, 0), size), nullptr, 0);
  CDlgRecPlayback window;
  window.Create(CDlgRecPlayback::IDD, &parent);
  window.MoveWindow(0, 0, size.cx, size.cy);
  window.ShowWindow(SW_SHOW);
  qt::PumpUntilIdle();
  CDlgRecPlaybackControl& bar = *window.GetControl();

  SideCost playback, paced, decodeOnly;
  std::vector<CellSize> cells;  // the cells' windows exist once they play
  const auto play = [&] {
    window.PlayFiles(requests);
    for (int i = 0; i < files; ++i) bar.GetCellPlayback(i).SetPlayFast(kFastLevel);
    qt::PumpUntil([&] { return PicturesShown(bar, files) >= files; });
    if (cells.empty()) cells = CellSizes(bar, files);
    const long long before = PicturesShown(bar, files);
    const double cpuBefore = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    qt::PumpFor(kWindowMs);
    playback.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    playback.cpu += ProcessCpuSeconds() - cpuBefore;
    playback.frames += PicturesShown(bar, files) - before;
    bar.StopAll();
    qt::PumpUntilIdle();
  };
  const std::function<void()> sides[3] = {play, [&] { MeasurePacedDecode(clips, files, cells, paced); },
                                          [&] { MeasurePacedDecode(clips, files, {}, decodeOnly); }};
  long long iteration = 0;
  for (auto _ : state) {
    // The order turns from one iteration to the next, so that all sides meet
    // the same load; the playback comes first in the first one.
    for (int turn = 0; turn < 3; ++turn) sides[(turn + iteration) % 3]();
    ++iteration;
  }
  if (cells.empty() || cells.front().width <= 0 || cells.front().height <= 0) {
    state.SkipWithError("the cells have no size");
    return;
  }
  state.counters["frames/s"] = playback.FramesPerSecond();
  state.counters["paced_frames/s"] = paced.FramesPerSecond();
  state.counters["cpu_us/frame"] = playback.CpuUsPerFrame();
  state.counters["paced_cpu_us/frame"] = paced.CpuUsPerFrame();
  state.counters["decode_only_cpu_us/frame"] = decodeOnly.CpuUsPerFrame();
  state.counters["ratio"] = paced.CpuUsPerFrame() > 0 ? playback.CpuUsPerFrame() / paced.CpuUsPerFrame() : 0;
  state.counters["ratio_decode_only"] =
      decodeOnly.CpuUsPerFrame() > 0 ? playback.CpuUsPerFrame() / decodeOnly.CpuUsPerFrame() : 0;
  state.counters["cell_width"] = cells.front().width;
  state.counters["cell_height"] = cells.front().height;
  window.DestroyWindow();
  parent.DestroyWindow();
  qt::PumpUntilIdle();
}

void BM_PlaybackBesidePacedDecode(benchmark::State& state) { PlayBesidePacedDecode(state, kFiles, CSize(1100, 900)); }

// The playback window as the record page lays it out in a 1600x1000 main
// window, with 1, 4, 9 or 16 recordings, each layout's cells at their size.
void BM_RecordPagePlayback(benchmark::State& state) {
  PlayBesidePacedDecode(state, static_cast<int>(state.range(0)), CSize(1227, 651));
}

BENCHMARK(BM_PlaybackBesidePacedDecode)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecordPagePlayback)
    ->ArgName("files")
    ->Arg(1)
    ->Arg(4)
    ->Arg(9)
    ->Arg(16)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

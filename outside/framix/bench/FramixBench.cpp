// Decoding and drawing through the library beside bare FFmpeg decoding of the
// same streams: 16 D1 channels into 16 windows; and 64 sub streams at once,
// every window updated; the 16 D1 also in cells of the sizes the client's
// video page gives. CPU time is the whole process's, all threads. The
// scenes carry a camera's sensor noise, so decoding costs what it does for
// real streams. Each stream plays its two-second clip kLoops times, so that
// opening decoders and players weighs as little as it does in a session.
// The player benchmarks run the bare decode of the same streams in every
// iteration too, in turn with their own work, and report both CPU times and
// their ratios. The reference ("ratio") decodes each picture and converts and
// scales it into its cell's size and pixels with sws_scale, as any player must
// before a picture can be drawn; "ratio_decode_only" is against decoding alone.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "CellScaler.h"
#include "SceneEncoder.h"
#include "StreamHeader.h"
#include "framix.h"
#include "framix_testhook.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kLoops = 4;

const qorvisim::SceneClip& Clip(int width, int height) {
  static std::map<int, std::shared_ptr<const qorvisim::SceneClip>> clips;
  auto& clip = clips[width * 10000 + height];
  if (!clip) {
    qorvisim::SceneRequest request;
    request.plate = "A12345";
    request.width = width;
    request.height = height;
    request.frames = 50;
    request.gop = 25;
    request.grain = 8;  // a camera's noise, so the streams cost what real ones do
    std::string error;
    clip = qorvisim::EncodeScene(request, &error);
  }
  return *clip;
}

// What the library's decoder threads do at the least: decode every frame and,
// given a cell, bring each picture to the cell's size and pixels.
void DecodeBare(const qorvisim::SceneClip& clip, int streams, CellSize cell = {}) {
  std::vector<std::thread> threads;
  for (int s = 0; s < streams; ++s) {
    threads.emplace_back([&clip, cell] {
      const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
      AVCodecContext* context = avcodec_alloc_context3(codec);
      context->thread_count = 1;
      avcodec_open2(context, codec, nullptr);
      AVPacket* packet = av_packet_alloc();
      AVFrame* frame = av_frame_alloc();
      CellScaler scaler(cell);
      std::vector<uint8_t> padded;
      for (int loop = 0; loop < kLoops; ++loop) {
        for (const auto& encoded : clip.video) {
          padded.assign(encoded.data.begin(), encoded.data.end());
          padded.resize(encoded.data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
          packet->data = padded.data();
          packet->size = static_cast<int>(encoded.data.size());
          avcodec_send_packet(context, packet);
          while (avcodec_receive_frame(context, frame) == 0) {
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
    });
  }
  for (auto& thread : threads) thread.join();
}

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs `work`, the bare decode scaled into `cell` and the bare decode alone
// of the same streams in each iteration, the order turning from one
// iteration to the next, so that all meet the same load; reports their CPU
// times, the ratios, the CPU time per picture and the pictures a second of
// `work`'s wall time. All run once untimed first: the process's first memory
// is dearer than what a session reuses.
template <typename Work>
void RunBesideBareDecode(benchmark::State& state, const qorvisim::SceneClip& clip, int streams, CellSize cell,
                         Work work) {
  const auto scaled = [&] { DecodeBare(clip, streams, cell); };
  const auto decodeOnly = [&] { DecodeBare(clip, streams); };
  double workSeconds = 0;
  const auto timedWork = [&] {
    const auto wallStart = std::chrono::steady_clock::now();
    work();
    workSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  };
  static bool warm = false;
  if (!warm) {
    scaled();
    work();
    warm = true;
  }
  const std::function<void()> sides[3] = {timedWork, scaled, decodeOnly};
  double cpuMs[3] = {0, 0, 0};
  int64_t iterations = 0;
  for (auto _ : state) {
    for (int turn = 0; turn < 3; ++turn) {
      const int side = static_cast<int>((turn + iterations) % 3);
      const double start = ProcessCpuMs();
      sides[side]();
      cpuMs[side] += ProcessCpuMs() - start;
    }
    ++iterations;
  }
  const double pictures = static_cast<double>(streams) * kLoops * static_cast<double>(clip.video.size());
  state.counters["cpu_ms"] = cpuMs[0] / static_cast<double>(iterations);
  state.counters["bare_cpu_ms"] = cpuMs[1] / static_cast<double>(iterations);
  state.counters["decode_only_cpu_ms"] = cpuMs[2] / static_cast<double>(iterations);
  state.counters["ratio"] = cpuMs[0] / cpuMs[1];
  state.counters["ratio_decode_only"] = cpuMs[0] / cpuMs[2];
  state.counters["cpu_us/picture"] = cpuMs[0] * 1e3 / (pictures * static_cast<double>(iterations));
  state.counters["frames/s"] = pictures * static_cast<double>(iterations) / workSeconds;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A grid of `count` cells of cellWidth x cellHeight in one top-level window.
std::vector<HWND> MakeGrid(int count, int columns, int cellWidth, int cellHeight) {
  static bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = L"FramixBenchCell";
    return RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  const int rows = (count + columns - 1) / columns;
  HWND top = CreateWindowExW(0, L"FramixBenchCell", L"", WS_POPUP | WS_VISIBLE, 0, 0, columns * cellWidth,
                             rows * cellHeight, nullptr, nullptr, nullptr, nullptr);
  std::vector<HWND> cells;
  for (int i = 0; i < count; ++i) {
    cells.push_back(CreateWindowExW(0, L"FramixBenchCell", L"", WS_CHILD | WS_VISIBLE, (i % columns) * cellWidth,
                                    (i / columns) * cellHeight, cellWidth, cellHeight, top, nullptr, nullptr,
                                    nullptr));
  }
  // Shown once before any stream comes, as the client's grid is: the window's
  // pixels exist before the first picture.
  ReleaseDC(top, GetDC(top));
  return cells;
}

// The clip kLoops times into one player per cell; returns the pictures decoded.
int DecodeAndDraw(const qorvisim::SceneClip& clip, const std::vector<HWND>& cells) {
  std::vector<int> players;
  const auto header = mediawire::MakeStreamHeader(mediawire::kVideoH264, clip.width, clip.height, 25, 0);
  for (HWND cell : cells) {
    int player = 0;
    FRAMIX_OpenPlayHandle(FRAMIX_GetDecHandle(), &player);
    FRAMIX_OpenStream(player, 0, 0, 12 << 20, 0);
    FRAMIX_SetPlayWnd(player, cell);
    FRAMIX_InputFrameData(player, reinterpret_cast<const char*>(&header), sizeof(header), FRAMIX_FRAME_HEADER, 0, 0);
    players.push_back(player);
  }
  const size_t frames = clip.video.size();
  for (int loop = 0; loop < kLoops; ++loop) {
    for (int player : players) FramixHookWaitIdle(player, 600000);  // the players' buffers hold one clip
    for (size_t i = 0; i < frames; ++i) {
      const auto& frame = clip.video[i];
      const int stamp = static_cast<int>((loop * frames + i) * 40);
      for (int player : players) {
        FRAMIX_InputFrameData(player, frame.data.data(), static_cast<int>(frame.data.size()),
                              frame.key ? FRAMIX_FRAME_VIDEO_I : FRAMIX_FRAME_VIDEO_P, stamp, 0);
      }
    }
  }
  int shown = 0;
  for (int player : players) {
    FramixHookWaitIdle(player, 600000);
    shown += FramixHookPicturesDecoded(player);
    FRAMIX_ClosePlayHandle(player);
  }
  return shown;
}

void BM_BareDecode16D1(benchmark::State& state) {
  const auto& clip = Clip(720, 576);
  for (auto _ : state) DecodeBare(clip, 16);
  state.counters["frames/s"] = benchmark::Counter(16.0 * kLoops * clip.video.size() * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}

void BM_DecodeAndDraw16D1(benchmark::State& state) {
  const auto& clip = Clip(720, 576);
  const auto cells = MakeGrid(16, 4, 352, 288);
  RunBesideBareDecode(state, clip, 16, {352, 288}, [&] {
    if (DecodeAndDraw(clip, cells) != static_cast<int>(16 * kLoops * clip.video.size())) state.SkipWithError("lost pictures");
  });
}

// The video window of a cell in the video page of a 1600x1000 main window,
// in its layout of 1, 4, 9 or 16 cells: sizes that take the scaling a
// session takes, where the half of D1 above takes a shortcut.
CellSize VideoPageCell(int64_t cells) {
  switch (cells) {
    case 1: return {938, 634};
    case 4: return {452, 291};
    case 9: return {298, 181};
    default: return {219, 125};
  }
}

void BM_DecodeAndDraw16D1InVideoPageCells(benchmark::State& state) {
  const auto& clip = Clip(720, 576);
  const CellSize cell = VideoPageCell(state.range(0));
  const auto cells = MakeGrid(16, 4, cell.width, cell.height);
  RunBesideBareDecode(state, clip, 16, cell, [&] {
    if (DecodeAndDraw(clip, cells) != static_cast<int>(16 * kLoops * clip.video.size())) state.SkipWithError("lost pictures");
  });
  state.counters["cell_width"] = cell.width;
  state.counters["cell_height"] = cell.height;
  DestroyWindow(GetParent(cells.front()));
}

// The players' own cost: the same streams through players that have no window.
void BM_DecodeInPlayers16D1(benchmark::State& state) {
  const auto& clip = Clip(720, 576);
  const std::vector<HWND> noWindows(16, nullptr);
  RunBesideBareDecode(state, clip, 16, {}, [&] {
    if (DecodeAndDraw(clip, noWindows) != static_cast<int>(16 * kLoops * clip.video.size())) state.SkipWithError("lost pictures");
  });
}

// Every picture of 64 CIF streams shown; "frames/s" against the 1,600 a
// second the streams bring at 25 frames a second each.
void BM_DecodeAndDraw64Sub(benchmark::State& state) {
  const auto& clip = Clip(352, 288);
  const auto cells = MakeGrid(64, 8, 176, 144);
  RunBesideBareDecode(state, clip, 64, {176, 144}, [&] {
    if (DecodeAndDraw(clip, cells) != static_cast<int>(64 * kLoops * clip.video.size())) state.SkipWithError("a window missed pictures");
  });
}

BENCHMARK(BM_BareDecode16D1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
// Three iterations: each side first in one of them.
BENCHMARK(BM_DecodeAndDraw16D1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);
BENCHMARK(BM_DecodeAndDraw16D1InVideoPageCells)
    ->ArgName("cells")
    ->Arg(1)
    ->Arg(4)
    ->Arg(9)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_DecodeInPlayers16D1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);
BENCHMARK(BM_DecodeAndDraw64Sub)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

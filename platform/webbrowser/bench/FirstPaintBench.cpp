// First paint of a 200 KB page with 50 pictures served from loopback: the
// page and its pictures fetched, laid out and drawn once, cold (the process's
// first navigation) and warm (later navigations of the same control).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PageWorker.h"
#include "WebPage.h"
#include "qw/ImageCodec.h"

namespace {

constexpr int kPictures = 50;
constexpr size_t kPageBytes = 200 * 1024;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kAimMs = 150;

// A small HTTP/1.0 server on a free loopback port, answering from memory.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::map<std::string, std::pair<std::string, std::string>> files) : files_(std::move(files)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 128);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  int Port() const { return port_; }

 private:
  void Serve() {
    while (!stop_) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::read(client, buffer, sizeof(buffer));
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      const size_t start = request.find(' ') + 1;
      const std::string path = request.substr(start, request.find(' ', start) - start);
      const auto it = files_.find(path);
      std::string answer = it == files_.end() ? "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"
                                              : "HTTP/1.0 200 OK\r\nContent-Type: " + it->second.first +
                                                    "\r\nContent-Length: " + std::to_string(it->second.second.size()) +
                                                    "\r\n\r\n" + it->second.second;
      for (size_t sent = 0; sent < answer.size();) {
        const ssize_t n = ::write(client, answer.data() + sent, answer.size() - sent);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::close(client);
    }
  }

  std::map<std::string, std::pair<std::string, std::string>> files_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::map<std::string, std::pair<std::string, std::string>> PageFiles() {
  std::map<std::string, std::pair<std::string, std::string>> files;
  std::string html = "<html><head><title>bench</title><style>td{border:1px solid #999;padding:2px}</style></head><body>";
  for (int i = 0; i < kPictures; ++i) {
    const qw::ArgbImage picture = qw::ArgbImage::Filled(32, 24, 0xFF000000u | static_cast<uint32_t>(i * 4999));
    const std::vector<uint8_t> png = qw::EncodePng(picture);
    files["/img" + std::to_string(i) + ".png"] = {"image/png", std::string(png.begin(), png.end())};
    html += "<img src=\"img" + std::to_string(i) + ".png\">";
  }
  // Release notes: a version table, then sections of paragraphs.
  html += "<table>";
  for (int row = 0; row < 20; ++row) {
    html += "<tr><td>模块" + std::to_string(row) + "</td><td>module line</td><td>6.1." + std::to_string(row) + "</td></tr>";
  }
  html += "</table>";
  for (int paragraph = 0; html.size() < kPageBytes; ++paragraph) {
    if (paragraph % 20 == 0) html += "<h2>第" + std::to_string(paragraph / 20) + "节 Section</h2>";
    html += "<p>本次升级修复了视频预览和轨迹回放的问题。 This release fixes live preview, track replay and the "
            "alarm list; <b>restart</b> the client after the upgrade.</p>";
  }
  html += "</body></html>";
  files["/page.html"] = {"text/html; charset=utf-8", html};
  return files;
}

// The page as one process serves it for all runs.
class PageSite {
 public:
  PageSite() : m_server(PageFiles()), m_url("http://127.0.0.1:" + std::to_string(m_server.Port()) + "/page.html") {}
  const std::string& Url() const { return m_url; }
  const std::string& Html() const { return m_html; }

 private:
  const std::string m_html = PageFiles()["/page.html"].second;
  LoopbackServer m_server;
  std::string m_url;
};

PageSite& Site() {
  static PageSite site;
  return site;
}

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Draws the page as the control's paint does: on a canvas made for the paint.
void PaintPage(qorviweb::WebPage& page) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  page.Draw(cr, 0, kWidth, kHeight);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

// A navigation as the browser control makes it: the page loaded on the
// control's worker while the window's thread readies its drawing (once a
// thread), then drawn on the window's thread (which lays it out again only
// at another size).
// `loadCpuMs` adds the worker's CPU time for the load.
std::unique_ptr<qorviweb::WebPage> NavigateAndPaint(qorviweb::PageWorker& worker, benchmark::State& state,
                                                    double* loadCpuMs) {
  auto page = std::make_unique<qorviweb::WebPage>();
  bool loaded = false;
  worker.Post([&] {
    const double cpu = ThreadCpuMs();
    loaded = page->Load(Site().Url(), kWidth, kHeight);
    *loadCpuMs += ThreadCpuMs() - cpu;
  });
  qorviweb::WarmUpDrawing(kWidth, kHeight);
  worker.Finish();
  if (!loaded) state.SkipWithError(page->Error().c_str());
  page->Layout(kWidth, kHeight);
  PaintPage(*page);
  return page;
}

// A new control's first navigation, each iteration, on the worker a control
// takes (the spare when one was started).
void TimeFirstNavigation(benchmark::State& state) {
  for (auto _ : state) {
    const std::unique_ptr<qorviweb::PageWorker> worker = qorviweb::PageWorker::Take();
    const auto start = std::chrono::steady_clock::now();
    double loadCpuMs = 0;
    auto page = NavigateAndPaint(*worker, state, &loadCpuMs);
    const double ms = MillisecondsSince(start);
    state.SetIterationTime(ms / 1000);
    state.counters["vs_aim"] = ms / kAimMs;
    state.counters["load_cpu_ms"] = loadCpuMs;
    worker->Post([old = std::shared_ptr<qorviweb::WebPage>(std::move(page))] {});
  }
}

// The first navigation of the process: fonts, the fetch library and the heap
// all start here. Registered first so that it runs first.
void BM_FirstPaintCold(benchmark::State& state) {
  Site();
  TimeFirstNavigation(state);
}
BENCHMARK(BM_FirstPaintCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(1);

// The process's first navigation after the engine was warmed on the spare
// page worker, as the control's library does at start-up (warm_up_ms: that
// worker's warm-up, which start-up must overlap; waited for here). Alone in
// its process only when chosen with --benchmark_filter=BM_FirstPaintAfterWarmUp.
void BM_FirstPaintAfterWarmUp(benchmark::State& state) {
  Site();
  const auto warmStart = std::chrono::steady_clock::now();
  std::promise<void> warmed;
  qorviweb::PageWorker::StartSpare([&warmed] {
    qorviweb::WarmUpEngine();
    warmed.set_value();
  });
  warmed.get_future().wait();
  state.counters["warm_up_ms"] = MillisecondsSince(warmStart);
  TimeFirstNavigation(state);
}
BENCHMARK(BM_FirstPaintAfterWarmUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(1);

// Later navigations of the same control, on the worker a program's first
// control takes: the spare that the control's library warms at start-up. In
// the same iteration, the same page text is also parsed and laid out with
// nothing fetched and nothing drawn (the HTML engine's own share): x_engine is
// the first paint over that.
void BM_FirstPaint(benchmark::State& state) {
  qorviweb::PageWorker::StartSpare(qorviweb::WarmUpEngine);
  const std::unique_ptr<qorviweb::PageWorker> taken = qorviweb::PageWorker::Take();
  qorviweb::PageWorker& worker = *taken;
  double loadCpuMs = 0;
  std::unique_ptr<qorviweb::WebPage> shown = NavigateAndPaint(worker, state, &loadCpuMs);
  loadCpuMs = 0;
  double paintMs = 0;
  double engineMs = 0;
  double engineCpuMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto page = NavigateAndPaint(worker, state, &loadCpuMs);
    const double ms = MillisecondsSince(start);
    state.SetIterationTime(ms / 1000);
    paintMs += ms;
    // The page let go is freed on the worker, after the paint.
    worker.Post([old = std::shared_ptr<qorviweb::WebPage>(std::move(shown))] {});
    shown = std::move(page);
    worker.Finish();
    // On this thread, so that its heap is not the worker's.
    qorviweb::WebPage bare;
    bare.RestrictToFiles();
    const auto engineStart = std::chrono::steady_clock::now();
    const double engineCpu = ThreadCpuMs();
    bare.LoadHtml(Site().Html(), Site().Url(), kWidth, kHeight);
    engineCpuMs += ThreadCpuMs() - engineCpu;
    engineMs += MillisecondsSince(engineStart);
  }
  const auto perIteration = static_cast<double>(state.iterations());
  state.counters["vs_aim"] = paintMs / perIteration / kAimMs;
  state.counters["x_engine"] = engineMs > 0 ? paintMs / engineMs : 0;
  state.counters["load_cpu_ms"] = loadCpuMs / perIteration;
  state.counters["engine_cpu_ms"] = engineCpuMs / perIteration;
  worker.Post([old = std::shared_ptr<qorviweb::WebPage>(std::move(shown))] {});
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

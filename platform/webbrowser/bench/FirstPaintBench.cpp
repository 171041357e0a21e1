// First paint of a 200 KB page with 50 pictures served from loopback: the
// page and its pictures fetched, laid out and drawn once.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "WebPage.h"
#include "qw/ImageCodec.h"

namespace {

constexpr int kPictures = 50;
constexpr size_t kPageBytes = 200 * 1024;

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

void BM_FirstPaint(benchmark::State& state) {
  LoopbackServer server(PageFiles());
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/page.html";
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 600);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    qorviweb::WebPage page;
    if (!page.Load(url, 800, 600)) state.SkipWithError(page.Error().c_str());
    page.Draw(cr, 0, 800, 600);
    benchmark::DoNotOptimize(page.Height());
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// The spare page worker started at start-up: its warm-up runs first, on the
// thread that then loads the first page, it is handed out once, and a page
// loaded on it is drawn exactly as on a worker that was never warmed.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PageWorker.h"
#include "TestDataDir.h"
#include "WebPage.h"

namespace {

using qorviweb::PageWorker;

// The sample page loaded and drawn on `worker`, as the pixels of its canvas.
std::vector<unsigned char> DrawSampleOn(PageWorker& worker) {
  constexpr int kWidth = 400;
  constexpr int kHeight = 300;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  worker.Post([surface] {
    qorviweb::WebPage page;
    page.RestrictToFiles();
    page.Load("file://" + std::string(QORVI_TEST_DATA_DIR) + "/pages/sample.html", kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    page.Draw(cr, 0, kWidth, kHeight);
    cairo_destroy(cr);
  });
  worker.Finish();
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<unsigned char> pixels(data, data + cairo_image_surface_get_stride(surface) * kHeight);
  cairo_surface_destroy(surface);
  return pixels;
}

TEST(PageWorker, TheSpareRunsItsWarmUpFirstOnTheThreadOfItsPagesAndIsHandedOutOnce) {
  std::thread::id warmedOn;
  int warmUps = 0;
  PageWorker::StartSpare([&] {
    qorviweb::WarmUpEngine();
    warmedOn = std::this_thread::get_id();
    ++warmUps;
  });
  PageWorker::StartSpare([&] { ++warmUps; });  // one waits already

  const std::unique_ptr<PageWorker> spare = PageWorker::Take();
  std::thread::id loadedOn;
  spare->Post([&] { loadedOn = std::this_thread::get_id(); });
  const std::vector<unsigned char> warmed = DrawSampleOn(*spare);
  EXPECT_EQ(warmUps, 1);
  EXPECT_EQ(loadedOn, warmedOn);

  const std::unique_ptr<PageWorker> fresh = PageWorker::Take();
  std::thread::id freshOn;
  fresh->Post([&] { freshOn = std::this_thread::get_id(); });
  const std::vector<unsigned char> cold = DrawSampleOn(*fresh);
  EXPECT_NE(freshOn, warmedOn);
  EXPECT_EQ(warmUps, 1);
  ASSERT_EQ(warmed.size(), cold.size());
  EXPECT_TRUE(warmed == cold) << "the warm-up changed what the page shows";
}

}  // namespace

#include "PrinterJob.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace qw::gdi {

namespace {

std::mutex g_mutex;
std::map<HDC, std::shared_ptr<PrinterJob>> g_jobs;

constexpr double kPointsPerPixel = 72.0 / PrinterJob::kDpi;

}  // namespace

void PrinterJob::Attach(HDC handle, DeviceContext& dc, std::string port) {
  dc.SetDeviceSize(SIZE{kPageWidth, kPageHeight});
  std::lock_guard lock(g_mutex);
  g_jobs[handle] = std::make_shared<PrinterJob>(dc, std::move(port));
}

void PrinterJob::Detach(HDC handle) {
  std::shared_ptr<PrinterJob> job;
  {
    std::lock_guard lock(g_mutex);
    const auto found = g_jobs.find(handle);
    if (found == g_jobs.end()) return;
    job = std::move(found->second);
    g_jobs.erase(found);
  }
  job->Abort();
}

std::shared_ptr<PrinterJob> PrinterJob::Find(HDC handle) {
  std::lock_guard lock(g_mutex);
  const auto found = g_jobs.find(handle);
  return found == g_jobs.end() ? nullptr : found->second;
}

int PrinterJob::Caps(int index) {
  switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZRES:
    case PHYSICALWIDTH: return kPageWidth;
    case VERTRES:
    case PHYSICALHEIGHT: return kPageHeight;
    case HORZSIZE: return 210;
    case VERTSIZE: return 297;
    case LOGPIXELSX:
    case LOGPIXELSY: return kDpi;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    default: return 0;
  }
}

PrinterJob::~PrinterJob() { Abort(); }

bool PrinterJob::StartDoc(const std::string& pdfPath) {
  if (pdf_) return false;
  pdf_ = cairo_pdf_surface_create(pdfPath.c_str(), kPageWidth * kPointsPerPixel, kPageHeight * kPointsPerPixel);
  if (cairo_surface_status(pdf_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(pdf_);
    pdf_ = nullptr;
    return false;
  }
  return true;
}

bool PrinterJob::StartPage() {
  if (!pdf_) return false;
  page_ = Bitmap::CreateDevice(kPageWidth, kPageHeight, 32);
  {
    SurfaceAccess access(page_.get());
    for (int y = 0; y < kPageHeight; ++y) std::fill_n(page_->Row(y), kPageWidth, 0xFFFFFFFFu);
  }
  dc_.SetTarget(page_, POINT{0, 0}, std::nullopt);
  return true;
}

bool PrinterJob::EndPage() {
  if (!pdf_ || !page_) return false;
  {
    SurfaceAccess access(page_.get());
    cairo_surface_t* image = page_->CreateCairoSurface();
    cairo_t* cr = cairo_create(pdf_);
    cairo_scale(cr, kPointsPerPixel, kPointsPerPixel);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
  }
  dc_.SetTarget(nullptr, POINT{0, 0}, std::nullopt);
  page_.reset();
  return true;
}

bool PrinterJob::EndDoc() {
  if (!pdf_) return false;
  if (page_) EndPage();
  cairo_surface_finish(pdf_);
  const bool ok = cairo_surface_status(pdf_) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(pdf_);
  pdf_ = nullptr;
  return ok;
}

void PrinterJob::Abort() {
  page_.reset();
  if (!pdf_) return;
  cairo_surface_destroy(pdf_);
  pdf_ = nullptr;
}

}  // namespace qw::gdi

// A printer DC's document: pages drawn into a page bitmap at kDpi, each
// written as one page of a PDF file.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

#include "Bitmap.h"
#include "DeviceContext.h"

namespace qw::gdi {

class PrinterJob {
 public:
  static constexpr int kDpi = 150;
  static constexpr int kPageWidth = 1240;   // A4 at kDpi
  static constexpr int kPageHeight = 1754;

  // `port` is the PDF file a document goes to when StartDoc names none.
  static void Attach(HDC handle, DeviceContext& dc, std::string port);
  static void Detach(HDC handle);
  static std::shared_ptr<PrinterJob> Find(HDC handle);
  static int Caps(int index);

  PrinterJob(DeviceContext& dc, std::string port) : dc_(dc), port_(std::move(port)) {}
  ~PrinterJob();
  const std::string& Port() const { return port_; }
  bool StartDoc(const std::string& pdfPath);
  bool StartPage();
  bool EndPage();
  bool EndDoc();
  void Abort();

 private:
  DeviceContext& dc_;
  std::string port_;
  cairo_surface_t* pdf_ = nullptr;
  std::shared_ptr<Bitmap> page_;
};

}  // namespace qw::gdi

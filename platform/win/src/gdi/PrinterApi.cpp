// Printing to a PDF file: DOCINFO's lpszOutput names the file, else the
// port the printer DC was made for.
#include "PrinterJob.h"
#include "TextCodec.h"

using namespace qw::gdi;

WIN_EXTERN_C_BEGIN

int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi) {
  const auto job = PrinterJob::Find(hdc);
  if (!job || !lpdi) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string output = lpdi->lpszOutput ? WideToUtf8(lpdi->lpszOutput) : job->Port();
  if (output.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return job->StartDoc(output) ? 1 : 0;
}

int WINAPI StartPage(HDC hdc) {
  const auto job = PrinterJob::Find(hdc);
  return job && job->StartPage() ? 1 : 0;
}

int WINAPI EndPage(HDC hdc) {
  const auto job = PrinterJob::Find(hdc);
  return job && job->EndPage() ? 1 : 0;
}

int WINAPI EndDoc(HDC hdc) {
  const auto job = PrinterJob::Find(hdc);
  return job && job->EndDoc() ? 1 : 0;
}

int WINAPI AbortDoc(HDC hdc) {
  const auto job = PrinterJob::Find(hdc);
  if (!job) return 0;
  job->Abort();
  return 1;
}

WIN_EXTERN_C_END

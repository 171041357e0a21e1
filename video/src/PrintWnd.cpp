/*
 * Prints one page through a printer chosen in the system dialog. PrintPicture drives the job:
 * OnBeginPrinting stores printer and screen resolutions, then OnPrintPage turns them into scale
 * factors for the viewer, so that order matters.
 */
#include "PrintWnd.h"

#include <afxdlgs.h>

#include "DlgSnapshot.h"

namespace {

// The printer DC, marked as printing as the class library's print loop does.
class CPrinterDC : public CDC {
 public:
  void MarkPrinting() { m_bPrinting = TRUE; }
};

}  // namespace

BOOL CPrintWnd::Create(CWnd* parent, UINT id) {
  return CWnd::Create(nullptr, L"", WS_CHILD, CRect(0, 0, 0, 0), parent, id);
}

BOOL CPrintWnd::PrintPicture() {
  CPrintDialog dialog(FALSE, kPrintDialogFlags, this);
  if (dialog.DoModal() != IDOK) return FALSE;
  CPrinterDC printer;
  // From here on this object owns the DC, so each later return path calls DeleteDC.
  if (!printer.Attach(dialog.GetPrinterDC())) return FALSE;
  printer.MarkPrinting();
  SYSTEMTIME now;
  GetLocalTime(&now);
  CString name;
  name.Format(L"%04d-%02d-%02d %02d-%02d-%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  if (printer.StartDoc(name) <= 0) {
    printer.AbortDoc();
    printer.DeleteDC();
    return FALSE;
  }
  const CRect page(0, 0, printer.GetDeviceCaps(HORZRES), printer.GetDeviceCaps(VERTRES));
  OnBeginPrinting(&printer);
  if (printer.StartPage() <= 0) {
    printer.AbortDoc();
    printer.DeleteDC();
    return FALSE;
  }
  OnPrintPage(&printer, page);
  // EndDoc runs only after a successful EndPage; if either fails, the job is aborted.
  const BOOL printed = printer.EndPage() > 0 && printer.EndDoc() > 0;
  if (!printed) printer.AbortDoc();
  printer.DeleteDC();
  return printed;
}

void CPrintWnd::OnBeginPrinting(CDC* printer) {
  m_nPrinterDpiX = printer->GetDeviceCaps(LOGPIXELSX);
  m_nPrinterDpiY = printer->GetDeviceCaps(LOGPIXELSY);
  CClientDC screen(this);
  m_nScreenDpiX = screen.GetDeviceCaps(LOGPIXELSX);
  m_nScreenDpiY = screen.GetDeviceCaps(LOGPIXELSY);
}

void CPrintWnd::OnPrintPage(CDC* printer, const CRect& page) {
  // The screen values are divisors below, so nothing is drawn without them.
  if (m_nScreenDpiX <= 0 || m_nScreenDpiY <= 0) return;
  // Screen pixels grow by the ratio of the resolutions: 600 dpi against 96 dpi gives 6.25.
  const double sx = static_cast<double>(m_nPrinterDpiX) / m_nScreenDpiX;
  const double sy = static_cast<double>(m_nPrinterDpiY) / m_nScreenDpiY;
  m_pViewer->DrawPrintPage(printer, page, sx, sy);
}

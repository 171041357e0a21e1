// CPrintWnd: the snapshot viewer's hidden child that prints: it runs the
// print dialog and a one-page document on the chosen printer, and has the
// viewer draw the page.
#pragma once

#include <afxwin.h>
#include <commdlg.h>

class CDlgSnapshot;

class CPrintWnd : public CWnd {
 public:
  static constexpr DWORD kPrintDialogFlags = PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE |
                                             PD_HIDEPRINTTOFILE;

  explicit CPrintWnd(CDlgSnapshot* viewer) : m_pViewer(viewer) {}

  BOOL Create(CWnd* parent, UINT id);
  // TRUE when the page was printed and the document ended.
  BOOL PrintPicture();

  int GetPrinterDpiX() const { return m_nPrinterDpiX; }
  int GetPrinterDpiY() const { return m_nPrinterDpiY; }
  int GetScreenDpiX() const { return m_nScreenDpiX; }
  int GetScreenDpiY() const { return m_nScreenDpiY; }

 private:
  void OnBeginPrinting(CDC* printer);
  void OnPrintPage(CDC* printer, const CRect& page);

  CDlgSnapshot* m_pViewer;
  int m_nPrinterDpiX = 0;
  int m_nPrinterDpiY = 0;
  int m_nScreenDpiX = 0;
  int m_nScreenDpiY = 0;
};

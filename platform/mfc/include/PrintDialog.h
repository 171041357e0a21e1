// CPrintDialog: the print dialog; its printer writes a PDF file.
#pragma once

#include "CommonDialog.h"
#include "StringT.h"

class CPrintDialog : public CCommonDialog {
 public:
  // Without `bPrintSetupOnly` the dialog returns a printer DC (PD_RETURNDC).
  explicit CPrintDialog(BOOL bPrintSetupOnly,
                        DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                        PD_NOSELECTION,
                        CWnd* pParentWnd = nullptr);

  // IDOK or IDCANCEL.
  INT_PTR DoModal() override;
  // The default printer without showing the dialog.
  BOOL GetDefaults();
  // The DC the dialog returned; the caller deletes it (DeleteDC).
  HDC GetPrinterDC() const;
  // A new DC for the chosen printer, kept in m_pd.hDC; the caller deletes it.
  HDC CreatePrinterDC();
  CString GetDriverName() const;
  CString GetDeviceName() const;
  // The port: here the PDF file the printer writes.
  CString GetPortName() const;
  int GetCopies() const { return m_pd.nCopies; }

  PRINTDLG m_pd{};

 private:
  CString DevName(WORD DEVNAMES::*offset) const;
};

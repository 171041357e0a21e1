/*
 * Runs the system print dialog and reads the chosen printer from the PRINTDLG structure kept in
 * the object. The printer names come from the global block in hDevNames, so they are empty until
 * DoModal or GetDefaults has filled it.
 */
#include "PrintDialog.h"

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd) {
  m_pd.lStructSize = sizeof(m_pd);
  m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
  m_pd.nCopies = 1;
}

INT_PTR CPrintDialog::DoModal() {
  m_pd.hwndOwner = OwnerWindow();
  return ::PrintDlgW(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults() {
  // PD_RETURNDEFAULT makes PrintDlg answer without showing a dialog. Restoring the flags lets a
  // later DoModal show one.
  const DWORD flags = m_pd.Flags;
  m_pd.Flags |= PD_RETURNDEFAULT;
  const BOOL found = ::PrintDlgW(&m_pd);
  m_pd.Flags = flags;
  return found;
}

// Goes by the flag, so a setup-only dialog gives null here unless dwFlags included PD_RETURNDC.
HDC CPrintDialog::GetPrinterDC() const { return (m_pd.Flags & PD_RETURNDC) ? m_pd.hDC : nullptr; }

HDC CPrintDialog::CreatePrinterDC() {
  if (!m_pd.hDevNames) return nullptr;
  m_pd.hDC = ::CreateDCW(GetDriverName(), GetDeviceName(), GetPortName(), nullptr);
  return m_pd.hDC;
}

CString CPrintDialog::GetDriverName() const { return DevName(&DEVNAMES::wDriverOffset); }
CString CPrintDialog::GetDeviceName() const { return DevName(&DEVNAMES::wDeviceOffset); }
CString CPrintDialog::GetPortName() const { return DevName(&DEVNAMES::wOutputOffset); }

CString CPrintDialog::DevName(WORD DEVNAMES::*offset) const {
  if (!m_pd.hDevNames) return CString();
  const auto* names = static_cast<const DEVNAMES*>(::GlobalLock(m_pd.hDevNames));
  if (!names) return CString();
  const size_t chars = ::GlobalSize(m_pd.hDevNames) / sizeof(wchar_t);
  CString name;
  // DEVNAMES offsets count characters from the start of the block. The offset and the text length
  // are both limited by the block's size.
  if (names->*offset < chars) {
    const wchar_t* text = reinterpret_cast<const wchar_t*>(names) + names->*offset;
    name = CString(std::wstring(text, wcsnlen(text, chars - names->*offset)).c_str());
  }
  ::GlobalUnlock(m_pd.hDevNames);
  return name;
}

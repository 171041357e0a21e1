// The window an export shows while it looks up the addresses of its rows:
// how many positions have their outcome, and a Cancel that ends the look-up
// (the rows still without an address are then written marked so). The main
// window takes no input meanwhile.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

class CDlgAddressLookup : public CDialog {
 public:
  enum { IDD = 490 };
  enum { IDC_TEXT = 1000, IDC_PROGRESS = 1001 };

  CDlgAddressLookup();

  // Shows the window over the main window and disables that.
  void Open();
  void Close();
  void SetProgress(int done, int total);
  bool IsCancelled() const { return m_bCancelled; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { m_bCancelled = true; }

 private:
  CProgressCtrl m_progress;
  HWND m_hMain = nullptr;
  bool m_bCancelled = false;
};

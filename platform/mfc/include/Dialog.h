// CDialog: a dialog box built from a registered dialog template. Run modally
// with DoModal (the owner is disabled meanwhile) or modeless with Create.
// The object is attached while the window is created, so its message map
// sees WM_CREATE and WM_INITDIALOG like every later message.
#pragma once

#include <windows.h>

#include "DataExchange.h"
#include "DataExchangeFunctions.h"
#include "Wnd.h"

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* parent = nullptr);
  explicit CDialog(LPCTSTR templateName, CWnd* parent = nullptr);
  ~CDialog() override;

  // Modal: shows the dialog and returns the code given to EndDialog, IDCANCEL
  // or -1 when the template is missing or the window cannot be made.
  virtual INT_PTR DoModal();
  using CWnd::Create;
  // Modeless: creates the window (visible when the template says so).
  virtual BOOL Create(UINT nIDTemplate, CWnd* parent = nullptr);
  virtual BOOL Create(LPCTSTR templateName, CWnd* parent = nullptr);
  virtual BOOL CreateIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent = nullptr);
  // Ends a modal run with `result`; hides a modeless dialog.
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  virtual void OnSetFont(CFont*) {}
  BOOL PreTranslateMessage(MSG* msg) override;

  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* control);
  void SetDefID(UINT nID);
  DWORD GetDefID() const;
  void MapDialogRect(LPRECT rect) const;

  UINT m_nIDHelp = 0;
  LPCTSTR m_lpszTemplateName = nullptr;
  CWnd* m_pParentWnd = nullptr;

 protected:
  virtual void OnOK();
  virtual void OnCancel();
  // Called before OnInitDialog, once the controls exist.
  virtual void PreInitDialog() {}
  // Whether a modal run centres the dialog over its owner (or the screen)
  // before OnInitDialog: unless the template places it (DS_CENTER,
  // DS_CENTERMOUSE, DS_ABSALIGN).
  virtual BOOL CheckAutoCenter();

  afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
  afx_msg void OnOKCommand() { OnOK(); }
  afx_msg void OnCancelCommand() { OnCancel(); }

  DECLARE_MESSAGE_MAP()

 private:
  friend INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // The owner a modal run disables: the parent's top-level window, else the main window.
  HWND ModalOwner() const;
  BOOL CreateFromTemplate(const qw::DialogTemplate& dialogTemplate, HWND parent);

  UINT templateId_ = 0;
  bool modal_ = false;
  bool modalEnded_ = false;
  DWORD templateStyle_ = 0;
};

// The dialog procedure of every CDialog: lets OnInitDialog answer WM_INITDIALOG.
INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/*
 * Creates dialogs from templates, either modeless through Create and CreateIndirect or modal
 * through DoModal, and carries data in and out with UpdateData. Both paths meet in
 * CreateFromTemplate, which ties the new window to its CDialog before WM_INITDIALOG is handled.
 * DoModal disables the owner, runs the message loop and then restores owner and focus; EndDialog
 * ends that loop and leaves the result in m_nModalResult. The flags modal_ and modalEnded_ connect
 * these steps, so they must be set before the window is created.
 */
#include "Dialog.h"

#include "WinThread.h"

namespace {

// Climbs the owner chain from the window's own owner upwards. If main owns a tool window that owns
// a box, the box counts as owned by main, but main does not count as owned by itself.
bool IsOwnedBy(HWND window, HWND owner) {
  for (HWND up = ::GetWindow(window, GW_OWNER); up; up = ::GetWindow(up, GW_OWNER)) {
    if (up == owner) return true;
  }
  return false;
}

bool CanTakeKeys(HWND hwnd) { return hwnd && ::IsWindow(hwnd) && ::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd); }

// The focus goes back to the control that had it before the dialog opened,
// when its window is the one active again.
void ReturnFocus(HWND focus) {
  if (CanTakeKeys(focus) && ::GetAncestor(focus, GA_ROOT) == ::GetActiveWindow()) ::SetFocus(focus);
}

UINT TemplateIdOf(LPCTSTR templateName) { return templateName ? qw::ResourceId(templateName) : 0; }

// A modal dialog is a pop-up whatever its template says, shown by the loop.
qw::DialogTemplate AsModal(qw::DialogTemplate dialogTemplate) {
  // Works on its own copy, so the caller's template keeps its style. WS_CHILD has to go because it
  // can't be combined with WS_POPUP.
  dialogTemplate.style &= ~static_cast<DWORD>(WS_CHILD | WS_VISIBLE);
  dialogTemplate.style |= WS_POPUP;
  return dialogTemplate;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_COMMAND(IDOK, OnOKCommand)
ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* parent)
    : m_nIDHelp(nIDTemplate),
      m_lpszTemplateName(MAKEINTRESOURCEW(nIDTemplate)),
      m_pParentWnd(parent),
      templateId_(nIDTemplate) {}

CDialog::CDialog(LPCTSTR templateName, CWnd* parent)
    : m_lpszTemplateName(templateName), m_pParentWnd(parent), templateId_(TemplateIdOf(templateName)) {}

CDialog::~CDialog() {
  // Destroys the window only if the permanent map still names this object as its owner. Overrides
  // in derived classes no longer run at this point.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) DestroyWindow();
}

// ---- Creation -------------------------------------------------------------------

INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  // The first message to arrive attaches the window to the object announced by
  // AfxHookWindowCreate, so the lookup below can find it.
  if (CWnd::FromHandlePermanent(hwnd) == nullptr) AfxAttachWindowBeingCreated(hwnd);
  if (message != WM_INITDIALOG) return FALSE;
  auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
  // The result tells Windows whether to set the default focus: TRUE lets it, FALSE means
  // OnInitDialog has placed the focus itself.
  return dialog ? dialog->OnInitDialog() : TRUE;
}

BOOL CDialog::CreateFromTemplate(const qw::DialogTemplate& dialogTemplate, HWND parent) {
  // The hook must surround just this one creation, since it names the object that the next new
  // window will be attached to.
  AfxHookWindowCreate(this);
  HWND hwnd = ::CreateDialogIndirectParamW(AfxGetResourceHandle(), &dialogTemplate, parent, AfxDlgProc, 0);
  AfxUnhookWindowCreate();
  // A window that did not end up attached to this object is destroyed, so failure leaves no stray
  // dialog behind.
  if (hwnd && FromHandlePermanent(hwnd) != this) {
    ::DestroyWindow(hwnd);
    return FALSE;
  }
  return hwnd != nullptr && m_hWnd == hwnd;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* parent) { return Create(MAKEINTRESOURCEW(nIDTemplate), parent); }

BOOL CDialog::Create(LPCTSTR templateName, CWnd* parent) {
  m_lpszTemplateName = templateName;
  templateId_ = TemplateIdOf(templateName);
  // A help ID that is already set wins over the template's ID.
  if (m_nIDHelp == 0) m_nIDHelp = templateId_;
  const auto dialogTemplate = qw::FindDialogTemplate(templateId_);
  if (!dialogTemplate) return FALSE;
  return CreateIndirect(&*dialogTemplate, parent);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent) {
  if (dialogTemplate == nullptr || m_hWnd != nullptr) return FALSE;
  // A null parent keeps the one given to the constructor; with neither, the main window becomes
  // the parent.
  if (parent) m_pParentWnd = parent;
  modal_ = false;
  HWND parentHwnd = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : CWnd::SafeHwndOf(AfxGetMainWnd());
  return CreateFromTemplate(*dialogTemplate, parentHwnd);
}

// A dialog given no parent belongs to the main window's pop-up the user is
// working in (a tool window the main window owns), else to the main window.
HWND CDialog::ModalOwner() const {
  // GA_ROOT turns a child control into its top-level window, which is the one that must be
  // disabled while the dialog runs.
  if (m_pParentWnd && m_pParentWnd->GetSafeHwnd()) return ::GetAncestor(m_pParentWnd->GetSafeHwnd(), GA_ROOT);
  HWND main = CWnd::SafeHwndOf(AfxGetMainWnd());
  if (!main) return nullptr;
  main = ::GetAncestor(main, GA_ROOT);
  HWND active = ::GetActiveWindow();
  return active && IsOwnedBy(active, main) && ::IsWindowEnabled(active) ? active : main;
}

INT_PTR CDialog::DoModal() {
  const auto found = qw::FindDialogTemplate(templateId_);
  // Returns -1 for an unknown template or when this object already has a window. The same value
  // stands if creation fails below.
  if (!found || m_hWnd != nullptr) return -1;
  const qw::DialogTemplate dialogTemplate = AsModal(*found);
  templateStyle_ = found->style;
  HWND owner = ModalOwner();
  const HWND focusBefore = ::GetFocus();
  // Remembers whether this call disabled the owner, so an owner that was already disabled stays so
  // afterwards.
  const bool enableOwner = owner && ::IsWindowEnabled(owner);
  if (enableOwner) ::EnableWindow(owner, FALSE);
  // Set before creation because WM_INITDIALOG already depends on it: CheckAutoCenter reads modal_,
  // and OnInitDialog may call EndDialog.
  modal_ = true;
  modalEnded_ = false;
  m_nModalResult = -1;
  // If EndDialog ran during initialisation, the dialog is never shown and the loop is skipped, but
  // its result is kept.
  if (CreateFromTemplate(dialogTemplate, owner) && !modalEnded_) {
    ShowWindow(SW_SHOWNORMAL);
    const int loopResult = RunModalLoop();
    if (!modalEnded_) m_nModalResult = loopResult;
  }
  if (m_hWnd) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
  // The owner is enabled before the dialog is destroyed; otherwise Windows could not activate it
  // and might bring another application's window to the front.
  if (enableOwner) ::EnableWindow(owner, TRUE);
  const bool endedActive = ::GetActiveWindow() == m_hWnd;
  if (owner && endedActive) ::SetActiveWindow(owner);
  DestroyWindow();
  // Focus is handed back only if the dialog was still active at the end, so a user who has moved
  // to another window is not pulled back.
  if (endedActive) ReturnFocus(focusBefore);
  modal_ = false;
  return m_nModalResult;
}

void CDialog::EndDialog(int result) {
  if (modal_) {
    // Stores the result before ending the loop. DoModal destroys the window later, so the controls
    // still exist when this returns.
    m_nModalResult = result;
    modalEnded_ = true;
    EndModalLoop(result);
    return;
  }
  if (m_hWnd) ::EndDialog(m_hWnd, result);
}

// ---- Initialisation and the default buttons ----------------------------------------

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
  // PreInitDialog and the centring run before Default passes the message on.
  PreInitDialog();
  if (CheckAutoCenter()) CenterWindow();
  return Default();
}

BOOL CDialog::CheckAutoCenter() {
  // A template that places the dialog itself keeps its place.
  const DWORD placed = DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN;
  // Uses the style saved from the template by DoModal. Modeless dialogs are not centred.
  return modal_ && (GetStyle() & WS_CHILD) == 0 && (templateStyle_ & placed) == 0;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // When UpdateData rejects the input, the dialog stays open so the user can correct it.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  // The base class gets the first chance; TRUE means the message is used up and must not be
  // dispatched.
  if (CWnd::PreTranslateMessage(msg)) return TRUE;
  return PreTranslateInput(msg);
}

// ---- Focus, default button and dialog units ------------------------------------------

void CDialog::NextDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 0, 0); }

// With a zero lParam, a nonzero wParam moves to the previous control and zero to the next.
void CDialog::PrevDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 1, 0); }

void CDialog::GotoDlgCtrl(CWnd* control) {
  // Here lParam TRUE marks wParam as a window handle. The message also updates the default button,
  // which a plain SetFocus would not do.
  if (control && control->m_hWnd) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

void CDialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID, 0); }

// The low word holds the ID and the high word DC_HASDEFID; the whole value is 0 if there is no
// default button.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID, 0, 0)); }

void CDialog::MapDialogRect(LPRECT rect) const { ::MapDialogRect(m_hWnd, rect); }

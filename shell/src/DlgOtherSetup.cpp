/*
 * Shows a settings page for the temperature unit and, if the configuration allows it, a width, and
 * opens a modeless window for FTP tasks. OnInitDialog loads the values from the configuration, and
 * Save writes them back and passes the unit on to the alarm plug-in. m_nUnit keeps the unit last
 * applied, so Save can tell whether the vehicle texts need rebuilding.
 */
#include "DlgOtherSetup.h"

#include "ConfigSelvoINI.h"
#include "DlgFtpTaskSetUp.h"
#include "Language.h"
#include "MsgTip.h"
#include "PluginAlarmEntity.h"
#include "UnitText.h"
#include "VMgrVehicle.h"

namespace {

constexpr COLORREF kPageWhite = RGB(255, 255, 255);

}  // namespace

void ApplyTemperatureUnit(int unit) {
  // The plug-in entry is a function pointer that may be null; the shell's own unit is set either
  // way.
  if (CPluginAlarmEntity::PA_SetTemperatureUnit != nullptr) CPluginAlarmEntity::PA_SetTemperatureUnit(unit);
  SetTemperatureUnit(unit);
}

BEGIN_MESSAGE_MAP(CDlgOtherSetup, CDialog)
ON_BN_CLICKED(CDlgOtherSetup::IDC_SAVE, Save)
ON_BN_CLICKED(CDlgOtherSetup::IDC_FTP_TASKS, ShowFtpTasks)
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDlgOtherSetup::CDlgOtherSetup(CWnd* pParent) : CDialog(IDD, pParent) { m_brWhite.CreateSolidBrush(kPageWhite); }

// Defined here, where CDlgFtpTaskSetUp is a complete type, as deleting it through the unique_ptr
// requires.
CDlgOtherSetup::~CDlgOtherSetup() = default;

void CDlgOtherSetup::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_UNIT, m_cmbUnit);
  DDX_Control(pDX, IDC_SAVE, m_btnSave);
  // The width takes part only when it is configured to show, so a field the user can't see never
  // fails the range check.
  if (CConfigSelvoINI::GetInstance()->IsShowWidthSet()) {
    DDX_Text(pDX, IDC_WIDTH, m_nLeftWidth);
    DDV_MinMaxInt(pDX, m_nLeftWidth, kMinLeftWidth, kMaxLeftWidth);
  }
}

BOOL CDlgOtherSetup::OnInitDialog() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // Set before the base call, whose first data exchange copies the member into the field.
  m_nLeftWidth = config->GetLeftWidth();
  CDialog::OnInitDialog();
  if (config->IsShowWidthSet()) {
    GetDlgItem(IDC_WIDTH_LABEL)->ShowWindow(SW_SHOW);
    GetDlgItem(IDC_WIDTH)->ShowWindow(SW_SHOW);
    SetDlgItemText(IDC_WIDTH_LABEL, LangText(84610));
  }
  m_btnSave.SetImages(nullptr, nullptr, nullptr, nullptr);
  m_btnSave.SetText(LangText(39011));
  SetDlgItemText(IDC_UNIT_LABEL, LangText(84609));
  SetDlgItemText(IDC_FTP_TASKS, L"FTP任务配置");
  // The list index is itself the stored unit, 0 for Celsius and 1 for Fahrenheit, so the two
  // entries must keep this order.
  m_cmbUnit.AddString(L"\u2103");
  m_cmbUnit.AddString(L"\u2109");
  int unit = config->GetTemperatureUnit();
  // A stored unit outside the list falls back to the first entry: with two entries, 2 or -1
  // becomes 0. The corrected value is written back to the configuration below.
  if (unit < 0 || unit >= m_cmbUnit.GetCount()) unit = 0;
  m_cmbUnit.SetCurSel(unit);
  m_nUnit = unit;
  config->SetTemperatureUnit(unit);
  ApplyTemperatureUnit(unit);
  return TRUE;
}

void CDlgOtherSetup::Save() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  if (config->IsShowWidthSet()) {
    // A width out of range stops the whole save, so the unit isn't stored either.
    if (!UpdateData(TRUE)) return;
    config->SetLeftWidth(m_nLeftWidth);
  }
  const int unit = m_cmbUnit.GetCurSel();
  // The vehicle texts are rebuilt only for a changed unit, and after the new unit is set so that
  // the rebuild can use it.
  if (unit != m_nUnit) {
    m_nUnit = unit;
    SetTemperatureUnit(unit);
    CVMgrVehicle::GetInstance()->RebuildStatusTexts();
  }
  config->SetTemperatureUnit(unit);
  if (CPluginAlarmEntity::PA_SetTemperatureUnit != nullptr) CPluginAlarmEntity::PA_SetTemperatureUnit(unit);
  ShowMsgTip(LangText(10010), L"", 0);
}

BOOL CDlgOtherSetup::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, kPageWhite);
  // TRUE tells Windows that the background is done, so it isn't erased again in another colour.
  return TRUE;
}

HBRUSH CDlgOtherSetup::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // Labels get the page's white behind transparent text. The brush is a member because Windows
  // uses it after this method has returned.
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
    return m_brWhite;
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CDlgOtherSetup::ShowFtpTasks() {
  if (!m_pFtpTasks) {
    m_pFtpTasks = std::make_unique<CDlgFtpTaskSetUp>(this);
    // If the window can't be created the object is dropped, so the next click starts afresh. Once
    // created it is kept, and later clicks just show it again.
    if (!m_pFtpTasks->Create(CDlgFtpTaskSetUp::IDD, this)) {
      m_pFtpTasks.reset();
      return;
    }
  }
  m_pFtpTasks->ShowWindow(SW_SHOW);
}

void CDlgOtherSetup::OnDestroy() {
  // The window is destroyed before its object is released, while the page itself still exists.
  if (m_pFtpTasks && m_pFtpTasks->GetSafeHwnd() != nullptr) m_pFtpTasks->DestroyWindow();
  m_pFtpTasks.reset();
  CDialog::OnDestroy();
}

/*
 * Lets the user edit the connection settings that CConfigSelvoINI holds. OnInitDialog copies them
 * into the dialog's members and from there into the controls; OnOK goes the other way, from
 * controls to members, checks the port and then calls the setters. m_bShowProxy, set once at
 * start-up, decides in both directions whether the proxy settings take part.
 */
#include "DlgLoginSet.h"

#include "ConfigSelvoINI.h"
#include "Language.h"
#include "MsgTip.h"

namespace {

constexpr int IDC_WEBGIS = 1000;
constexpr int IDC_PORT = 1001;
constexpr int IDC_WEB_PORT = 1002;
constexpr int IDC_PROXY_HOST = 1003;
constexpr int IDC_PROXY_PORT = 1004;
constexpr int IDC_LABEL_PORT = 1462;
constexpr int IDC_LABEL_WEBGIS = 1463;
constexpr int IDC_LABEL_SERVER = 1464;
constexpr int IDC_LABEL_WEB_PORT = 1465;
constexpr int IDC_LABEL_PROXY_HOST = 1467;
constexpr int IDC_LABEL_PROXY_PORT = 1468;
constexpr int IDC_SERVER = 1578;
constexpr int IDC_USE_PROXY = 1587;

// The whole text as a number: "80abc" is no port, not port 80.
int PortOfText(const CString& text) {
  // At most five digits keep _wtoi far from overflow. The range is not tested here: "99999" comes
  // back as 99999, and "00080" as 80. An empty field and a typed "0" both give 0.
  if (text.IsEmpty() || text.GetLength() > 5) return 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return 0;
  }
  return _wtoi(text);
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgLoginSet, CDlgPopupBase)

BEGIN_MESSAGE_MAP(CDlgLoginSet, CDlgPopupBase)
ON_BN_CLICKED(IDC_USE_PROXY, OnBnClickedUseProxy)
END_MESSAGE_MAP()

CDlgLoginSet::CDlgLoginSet(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

// The proxy port is exchanged last and as a number. If DDX_Text refuses its text the exchange ends
// there, but m_strPort has been read by then, so OnOK can still judge it.
void CDlgLoginSet::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Text(pDX, IDC_PORT, m_strPort);
  DDX_Text(pDX, IDC_WEB_PORT, m_strWebPort);
  DDX_Text(pDX, IDC_WEBGIS, m_strWebGIS);
  DDX_Control(pDX, IDC_SERVER, m_comboServer);
  DDX_CBString(pDX, IDC_SERVER, m_strServer);
  DDX_Control(pDX, IDC_USE_PROXY, m_chkUseProxy);
  DDX_Text(pDX, IDC_PROXY_HOST, m_strProxyHost);
  DDX_Text(pDX, IDC_PROXY_PORT, m_nProxyPort);
}

BOOL CDlgLoginSet::OnInitDialog() {
  // The pop-up base's own start-up (the drop shadow) is left out here.
  CDialog::OnInitDialog();
  // These rows are only hidden: their values are still loaded below, and OnOK writes them back as
  // they were.
  for (int id : {IDC_LABEL_WEB_PORT, IDC_WEB_PORT, IDC_LABEL_WEBGIS, IDC_WEBGIS}) GetDlgItem(id)->ShowWindow(SW_HIDE);
  SetTexts();
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  m_strPort.Format(L"%d", config->GetDirPort());
  m_strWebPort.Format(L"%d", config->GetWebPort());
  m_strWebGIS = config->GetWebGIS();
  m_bShowProxy = config->IsShowHttpProxySet() != 0;
  if (m_bShowProxy) {
    for (int id : {IDC_USE_PROXY, IDC_LABEL_PROXY_HOST, IDC_PROXY_HOST, IDC_LABEL_PROXY_PORT, IDC_PROXY_PORT}) {
      GetDlgItem(id)->ShowWindow(SW_SHOW);
    }
    m_strProxyHost = config->GetHttpProxyIP();
    m_nProxyPort = config->GetHttpProxyPort();
    const bool useProxy = config->GetHttpUseHttpProxy() != 0;
    m_chkUseProxy.SetCheck(useProxy ? BST_CHECKED : BST_UNCHECKED);
    EnableProxyRows(useProxy);
  }
  // CDialog::OnInitDialog has already filled the controls once, before the settings were read, so
  // the members have to be sent out again. The checkbox keeps its state, since DDX_Control only
  // attaches it.
  UpdateData(FALSE);
  return TRUE;
}

void CDlgLoginSet::SetTexts() {
  SetWindowText(LangText(37023));
  SetDlgItemText(IDC_LABEL_SERVER, LangText(10107));
  SetDlgItemText(IDC_LABEL_PORT, LangText(10115) + LangText(61026));
  SetDlgItemText(IDC_LABEL_WEB_PORT, L"Web " + LangText(61026));
  SetDlgItemText(IDC_LABEL_WEBGIS, L"WebGIS");
  SetDlgItemText(IDC_USE_PROXY, LangText(61033));
  SetDlgItemText(IDC_LABEL_PROXY_HOST, LangText(61034));
  SetDlgItemText(IDC_LABEL_PROXY_PORT, LangText(61035));
  m_btnOK.SetWindowText(LangText(10001));
  m_btnCancel.SetWindowText(LangText(10003));
}

// The checkbox itself is not in the list, so it stays usable for turning the rows back on.
void CDlgLoginSet::EnableProxyRows(bool enable) {
  for (int id : {IDC_LABEL_PROXY_HOST, IDC_PROXY_HOST, IDC_LABEL_PROXY_PORT, IDC_PROXY_PORT}) {
    GetDlgItem(id)->EnableWindow(enable);
  }
}

void CDlgLoginSet::OnBnClickedUseProxy() { EnableProxyRows(m_chkUseProxy.GetCheck() == BST_CHECKED); }

int CDlgLoginSet::ShowTip(const CString& text, int type) { return ShowMsgTip(text, L"", type); }

void CDlgLoginSet::OnOK() {
  // A refused field stops the exchange; what it left unread is not written.
  const bool exchanged = UpdateData(TRUE) != FALSE;
  const int port = PortOfText(m_strPort);
  if (!IsValidPort(port)) {
    ShowTip(LangText(61000), 0);
    return;
  }
  // The dialog stays open and no setter has run yet, so a refused field changes no setting.
  if (!exchanged) return;
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  config->SetDirPort(port);
  config->SetWebPort(_wtoi(m_strWebPort));
  config->SetWebGIS(m_strWebGIS);
  if (m_bShowProxy) {
    config->SetHttpProxyIP(m_strProxyHost);
    config->SetHttpProxyPort(m_nProxyPort);
    config->SetHttpUseHttpProxy(m_chkUseProxy.GetCheck() == BST_CHECKED ? 1 : 0);
  }
  // Ends the dialog directly; CDialog::OnOK would run the exchange a second time.
  EndDialog(IDOK);
}

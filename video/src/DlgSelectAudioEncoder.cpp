/*
 * Lets the user pick an audio codec from a short list and leaves its number in m_nCodec, which is
 * written here only by OnOK, so cancelling changes nothing.
 */
#include "DlgSelectAudioEncoder.h"

#include <iterator>

#include "Language.h"

namespace {
const struct {
  const wchar_t* text;
  int codec;
} kAudioEncoders[] = {{L"ADPCM", 2}, {L"G726", 1}, {L"G711A", 10}, {L"G711U", 11}};
constexpr int kPreselectedEncoder = 1;
}  // namespace

IMPLEMENT_DYNAMIC(CDlgSelectAudioEncoder, CDlgPopupBase)

CDlgSelectAudioEncoder::CDlgSelectAudioEncoder(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

void CDlgSelectAudioEncoder::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ENCODER, m_cbEncoder);
}

BOOL CDlgSelectAudioEncoder::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(27122));
  SetDlgItemText(IDC_ENCODER_LABEL, LangText(27121));
  m_btnOK.SubclassDlgItem(IDOK, this);
  m_btnOK.SetWindowText(LangText(10001));
  for (const auto& encoder : kAudioEncoders) {
    const int index = m_cbEncoder.AddString(encoder.text);
    // The number is attached at the index AddString returned, not at the loop position, so it
    // stays with its text even if the combo box sorts its entries.
    m_cbEncoder.SetItemData(index, static_cast<DWORD_PTR>(encoder.codec));
  }
  m_cbEncoder.SetCurSel(kPreselectedEncoder);
  return TRUE;
}

void CDlgSelectAudioEncoder::OnOK() {
  const int selected = m_cbEncoder.GetCurSel();
  // With no selection m_nCodec keeps its earlier value, and the base OnOK still runs.
  if (selected != CB_ERR) m_nCodec = static_cast<int>(m_cbEncoder.GetItemData(selected));
  CDlgPopupBase::OnOK();
}

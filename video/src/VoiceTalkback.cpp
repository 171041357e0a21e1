/*
 * Holds one two-way voice call at a time with a device named by its IDNO. Start opens, configures
 * and starts the call, and stores the IDNO only once that has worked. Stop closes the call and
 * clears the IDNO, which is what IsTalkingWith compares against.
 */
#include "VoiceTalkback.h"

#include <cwchar>

#include "StringHelpers.h"
#include "strell.h"

namespace {
CVoiceTalkback* g_pVoiceTalkback = nullptr;
}  // namespace

CVoiceTalkback* CVoiceTalkback::GetInstance() {
  if (g_pVoiceTalkback == nullptr) g_pVoiceTalkback = new CVoiceTalkback();
  return g_pVoiceTalkback;
}

void CVoiceTalkback::ReleaseInstance() {
  delete g_pVoiceTalkback;
  g_pVoiceTalkback = nullptr;
}

CVoiceTalkback::CVoiceTalkback() = default;

CVoiceTalkback::~CVoiceTalkback() { Stop(); }

int CVoiceTalkback::Start(const wchar_t* idno, int codec) {
  if (m_hTalkback != 0) return 1;
  const std::string ansi = xWcharToAnsi(idno != nullptr ? idno : L"");
  const int opened = STRELL_TBOpenTalkback(ansi.c_str(), 0, 0, &m_hTalkback);
  // A success code without a handle is a failure too and comes back as -1.
  if (opened != 0 || m_hTalkback == 0) {
    m_hTalkback = 0;
    return opened != 0 ? opened : -1;
  }
  STRELL_TBSetTalkbackMsgCallBack(m_hTalkback, static_cast<CVoiceNotify*>(this), &CVoiceNotify::VoiceMsgCallback);
  STRELL_TBSetTalkbackAudioCodec(m_hTalkback, codec);
  const int result = STRELL_TBStartTalkback(m_hTalkback);
  if (result != 0) {
    // The failed call is closed here, so Stop has nothing left to do and Start can be tried again.
    STRELL_TBCloseTalkback(m_hTalkback);
    m_hTalkback = 0;
    return result;
  }
  // An IDNO that does not fit is cut; device records never hold one.
  wcsncpy(m_szDevIdno, idno, 31);
  // wcsncpy writes no terminator when the source fills all 31 places.
  m_szDevIdno[31] = L'\0';
  return 0;
}

int CVoiceTalkback::Stop() {
  if (m_hTalkback == 0) return 1;
  STRELL_TBStopTalkback(m_hTalkback);
  STRELL_TBCloseTalkback(m_hTalkback);
  m_hTalkback = 0;
  wmemset(m_szDevIdno, L'\0', 32);
  return 0;
}

int CVoiceTalkback::PlaySound() {
  if (m_hTalkback == 0) return 1;
  STRELL_TBPlaySound(m_hTalkback, 1);
  return 0;
}

void CVoiceTalkback::SetVolume(int volume) {
  if (m_hTalkback != 0) STRELL_TBSetVolume(m_hTalkback, volume);
}

BOOL CVoiceTalkback::IsTalkingWith(const wchar_t* idno) const {
  // An empty stored IDNO means no call, so an empty argument does not match while idle.
  return idno != nullptr && m_szDevIdno[0] != L'\0' && wcscmp(m_szDevIdno, idno) == 0;
}

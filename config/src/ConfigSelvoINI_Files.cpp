// "app.ini" and "ver.ini" of the configuration folder, and the INI files of
// the program folder, which are read from disk at every call.
#include "ConfigNames.h"
#include "ConfigSelvoINI.h"
#include "LangMgr.h"

namespace {

CString Numbered(const wchar_t* format, int number) {
  CString text;
  text.Format(format, number);
  return text;
}

}  // namespace

CString CConfigSelvoINI::GetAlarmShield() { return AppText(L"Alarm", L"Shield", L""); }
bool CConfigSelvoINI::SetAlarmShield(const wchar_t* value) { return SetAppText(L"Alarm", L"Shield", value); }
int CConfigSelvoINI::GetAlarmActionUrgency() { return AppInt(L"ALARMACTION", L"URGENCY", 0); }
int CConfigSelvoINI::GetNoGpsAlarm() { return FileInt(ProgramFile(L"app.ini"), L"NO_ALARM", L"NO_GPS", 0); }
void CConfigSelvoINI::SetNoGpsAlarm(int value) { SetFileInt(ProgramFile(L"app.ini"), L"NO_ALARM", L"NO_GPS", value); }
CString CConfigSelvoINI::GetFileVersion() { return FileText(m_strVersionPath, L"FILE_VERSION", L"LUMBO", L""); }

std::vector<CConfigSelvoINI::MapTypeEntry> CConfigSelvoINI::GetMapTypeList() {
  const CString path = ProgramFile(m_strMapTypeFile);
  const CString captionKey = LangCaptionKey();
  const int count = FileInt(path, SECTION_CONFIG, L"COUNT", 1);
  std::vector<MapTypeEntry> list;
  for (int i = 0; i < count; ++i) {
    const CString section = Numbered(L"MAP_%d", i);
    list.emplace_back(FileInt(path, section, L"VALUE", 0), FileText(path, section, captionKey, L""));
  }
  return list;
}

int CConfigSelvoINI::GetPluginCount() { return FileInt(ProgramFile(L"plugin.ini"), SECTION_CONFIG, L"Number", 0); }

CString CConfigSelvoINI::GetPluginCaption(int index) {
  return FileText(ProgramFile(L"plugin.ini"), Numbered(L"Plugin_%d", index), LangCaptionKey(), L"");
}

CString CConfigSelvoINI::GetPluginNormalImg(int index) {
  return FileText(ProgramFile(L"plugin.ini"), Numbered(L"Plugin_%d", index), L"NormalImg", L"");
}

CString CConfigSelvoINI::GetPluginOverImg(int index) {
  return FileText(ProgramFile(L"plugin.ini"), Numbered(L"Plugin_%d", index), L"OverImg", L"");
}

CString CConfigSelvoINI::GetPluginFileName(int index) {
  return FileText(ProgramFile(L"plugin.ini"), Numbered(L"Plugin_%d", index), L"FileName", L"");
}

CString CConfigSelvoINI::GetContextInfoText(int id) {
  return FileText(ProgramFile(L"contextbyid.ini"), L"INFO", Numbered(L"%d", id), L"");
}

void CConfigSelvoINI::SetContextInfoText(int id, const wchar_t* value) {
  SetFileText(ProgramFile(L"contextbyid.ini"), L"INFO", Numbered(L"%d", id), value);
}

CString CConfigSelvoINI::GetContextEventText(int id) {
  return FileText(ProgramFile(L"contextbyid.ini"), L"EVENT", Numbered(L"%d", id), L"");
}

void CConfigSelvoINI::SetContextEventText(int id, const wchar_t* value) {
  SetFileText(ProgramFile(L"contextbyid.ini"), L"EVENT", Numbered(L"%d", id), value);
}

int CConfigSelvoINI::IsShowMapMarker() { return FileInt(ProgramFile(L"MapMarker.ini"), L"MARKER", L"bMarker", 1); }
int CConfigSelvoINI::GetUIStyle() { return FileInt(ProgramFile(L"UIStyle.ini"), SECTION_CONFIG, L"UI_STYLE", 1); }
void CConfigSelvoINI::SetUIStyle(int value) {
  SetFileInt(ProgramFile(L"UIStyle.ini"), SECTION_CONFIG, L"UI_STYLE", value);
}

int CConfigSelvoINI::GetUITemplet() { return FileInt(ProgramFile(L"UIStyle.ini"), SECTION_CONFIG, L"UI_TEMPLET", 1); }

void CConfigSelvoINI::SetUITemplet(int value) {
  SetFileInt(ProgramFile(L"UIStyle.ini"), SECTION_CONFIG, L"UI_TEMPLET", value);
}

CString CConfigSelvoINI::LangCaptionKey() { return Numbered(L"Caption_%d", CLangMgr::GetInstance()->GetCurLang()); }

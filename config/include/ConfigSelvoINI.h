// The client's configuration store: typed accessors over "config.ini" and
// "app.ini" (through two INI caches), "ver.ini" and the INI files of the
// program folder, a set of options kept as members and reloaded after each
// login, and the driver directory.
//
// Get/Is read a key (the first read of a cached-file key writes its value or
// default back), Set writes it at once, Load...Options reloads a member group.
#pragma once

#include <atlstr.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "IniCache.h"
#include "MutexLock.h"
#include "StaticObject.h"

// CStaticObject supplies GetInstance, whose local static object is built once, even when several
// threads ask first, and is destroyed at exit. Code that runs in other static destructors
// therefore must not count on it. The constructor is public, so a separate object can also be
// created; it has its own caches, members and driver directory and shares none of them with the
// process-wide one.
class CConfigSelvoINI : public CStaticObject<CConfigSelvoINI> {
 public:
  using DriverInfo = std::pair<CString, CString>;  // name, phone
  using MapTypeEntry = std::pair<int, CString>;    // value, caption

  // Until a load method has run, the option members hold the initial values given at their
  // declarations, not those of the INI file.
  CConfigSelvoINI();
  ~CConfigSelvoINI() override;

  // Folders and files.
  void SetFolder(const wchar_t* fallbackFolder, const wchar_t* preferredFolder);
  bool IsIniFileWritable(const wchar_t* path);
  void Flush();
  CString EnsureSaveFolder(const CString& path, const wchar_t* subFolder);
  CString GetConfigIniPath() const;
  void ImportOldConfig(const wchar_t* oldFile);
  void ImportKey(const wchar_t* section, const wchar_t* key, const wchar_t* value);

  // Member groups, reloaded after each login.
  void LoadMapOptions();
  void LoadViewOptions();
  void LoadMainStreamOptions();
  void LoadLimitOptions();
  void LoadPreviewCoverOptions();
  // Both arguments are plain ints, drag first and double click second, so swapped values compile
  // without a warning. The same order holds for the members m_nDragMainStream and
  // m_nDblClkMainStream.
  void WriteMainStreamOptions(int dragMainStream, int dblClkMainStream);
  // The tip comes first and the cover second, here and in SetPreviewCoverOptions. The two options
  // have getters of their own but no single setters, so a caller that changes one has to pass the
  // current value of the other as well.
  void WritePreviewCoverOptions(int coverTip, int cover);
  void SetPreviewCoverOptions(int coverTip, int cover);

  // The driver directory: vehicle IDNO to driver name and phone.
  void ClearDriverInfo();
  // All three arguments have the same type, so only their order tells them apart: IDNO, name,
  // phone. It matches DriverInfo, where first is the name and second the phone.
  void SetDriverInfo(const CString& idno, const CString& name, const CString& phone);
  // The name and phone come back through the references, so test the result before using them.
  bool GetDriverInfo(const CString& idno, CString& name, CString& phone);

  // This reads no key: the answer is 0 whatever the INI files contain, and there is no setter for
  // it.
  int GetReservedSwitch() const { return 0; }

  // Video, audio and window options.
  int GetViewMode();
  void SetViewMode(int value);
  int GetViewSize();
  void SetViewSize(int value);
  int GetCntMode();
  void SetCntMode(int value);
  int GetDelayMinSec();
  void SetDelayMinSec(int value);
  int GetDelayMaxSec();
  void SetDelayMaxSec(int value);
  int GetDragMainStream();
  void SetDragMainStream(int value);
  int GetDDrawRGB16();
  void SetDDrawRGB16(int value);
  int GetPolling();
  void SetPolling(int value);
  int GetPreVideoCoverTip();
  int GetPreVideoCover();
  int GetVideoClose();
  void SetVideoClose(int value);
  int GetVideoAutoClose();
  void SetVideoAutoClose(int value);
  int GetVideoAutoCloseTcpDisconnect();
  void SetVideoAutoCloseTcpDisconnect(int value);
  int GetVoiceClose();
  void SetVoiceClose(int value);
  int GetSoundOpen();
  void SetSoundOpen(int value);
  int GetOpenVideo();
  void SetOpenVideo(int value);
  // The Is... accessors return int, not bool, and the type itself does not limit them to 0 and 1.
  // Test them against zero; a comparison with 1 or TRUE would miss a stored 2.
  int IsSavePic();
  void SetSavePic(int value);
  int GetOsd();
  int GetOsdColor();
  int IsShowViewTitle();
  void SetShowViewTitle(int value);
  int GetVideoTip3_4();
  int GetMultiScreen();
  void SetMultiScreen(int value);
  int GetPrintNotes();
  void SetPrintNotes(int value);
  int GetSnapshotCtrlBtn();
  void SetSnapshotCtrlBtn(int value);
  int GetAlarmCkClose();
  void SetAlarmCkClose(int value);
  int GetAlarmCount();
  void SetAlarmCount(int value);
  int GetTimeLogout();
  void SetTimeLogout(int value);

  // Login, server, folders, map and device tree.
  CString GetVekLoginName();
  void SetVekLoginName(const wchar_t* value);
  CString GetDirSvr();
  void SetDirSvr(const wchar_t* value);
  int GetDirPort();
  void SetDirPort(int value);
  CString GetServerIP();
  void SetServerIP(const wchar_t* value);
  CString GetWebGIS();
  void SetWebGIS(const wchar_t* value);
  int GetWebPort();
  void SetWebPort(int value);
  int GetHttpUseHttpProxy();
  // The switch, address and port of the proxy are set by three separate calls. Code that reads
  // them between these calls can see a new address with the old port, so finish all three before a
  // connection uses them.
  void SetHttpUseHttpProxy(int value);
  CString GetHttpProxyIP();
  void SetHttpProxyIP(const wchar_t* value);
  int GetHttpProxyPort();
  void SetHttpProxyPort(int value);
  int GetBrowser();
  void SetBrowser(int value);
  CString GetDownPath();
  void SetDownPath(const wchar_t* value);
  CString GetImgPath();
  void SetImgPath(const wchar_t* value);
  int GetDevLostTime();
  void SetDevLostTime(int value);
  int GetGpsUpdateTime();
  void SetGpsUpdateTime(int value);
  int GetSortTimeSeconds();
  int GetExpandNode();
  void SetExpandNode(int value);
  int GetExtendTree();
  int GetEventMenu();
  void SetEventMenu(int value);
  int GetShowCity();
  void SetShowCity(int value);
  int GetShowCityWnd();
  int GetShowOilSetupMenu();
  int GetShow3GNetworkMenu();
  int Get3GNetworkJudge();
  int GetSpeedUnit();
  void SetSpeedUnit(int value);
  int GetGoogleHostCheck();
  void SetGoogleHostCheck(int value);
  int GetMapAutoAddress();
  CString GetMapTomtomKey();
  void SetMapTomtomKey(const wchar_t* value);
  CString GetMapTomtomSearchkey();
  void SetMapTomtomSearchkey(const wchar_t* value);
  CString GetMapTomtomServerurl();
  void SetMapTomtomServerurl(const wchar_t* value);
  CString GetMapTomtomAerialServerurl1();
  void SetMapTomtomAerialServerurl1(const wchar_t* value);
  CString GetMapTomtomAerialApikey1();
  void SetMapTomtomAerialApikey1(const wchar_t* value);
  CString GetMapTomtomAerialServerurl2();
  void SetMapTomtomAerialServerurl2(const wchar_t* value);
  CString GetMapTomtomAerialApikey2();
  void SetMapTomtomAerialApikey2(const wchar_t* value);
  int IsShowMapInfoSpeed();
  int IsShowMapInfoTime();
  int IsCalibrationDirection();
  int IsEnableTrackbackInvalidPoint();
  int IsInsertAlarm();
  int IsParseGpsAddressOnSelected();
  int IsUseJsonSubsGps();
  int IsEnableTraceData();
  int IsIgnoreNewGps();
  int GetAutoShowPictureDlg();

  // Feature switches and limits of [CUSTOM].
  int IsShowAdasAlarm();
  int IsShowAlarmDeal();
  int IsShowAutoVoice();
  int IsShowBasicInfo();
  int IsShowBrowserType();
  int IsShowDevChnMove();
  int IsShowDiskNotExist();
  int IsShowFenceWifiProperties();
  int IsShowHttpProxySet();
  int IsShowLoginFullScreen();
  int IsShowLoginServer();
  int IsShowLoginStaticBold();
  int IsShowLoginUser();
  int IsShowLoginCustomControl();
  int IsShowLoginCustomServerip();
  int IsShowMapLoadPos();
  int IsShowMenuBrowseRecFile();
  int IsShowModifyPassword();
  int IsShowModifyTipText();
  int IsShowNotLostVideoChannel();
  int IsShowOBD();
  int IsShowOpenDoor();
  int IsShowPassenger();
  int IsShowRecAlarmTypeSearch();
  int IsShowSavePasswordLogin();
  int IsShowSchoolBus();
  int IsShowSearchAudio();
  int IsShowSearchDriverInfo();
  int IsShowSysCloseVideoOne();
  int IsShowTrackStep();
  int IsShowVehicleAlarm();
  int IsShowWidthSet();
  void SetShowWidthSet(int value);
  int IsShowWifiAreaConf();
  int IsShowWifiDownloadTask();
  int IsShowWifiIcon();
  int IsOpenDbMenu();
  int IsAlarmDealCheckPassword();
  int IsEndAlarmPlaySound();
  int IsPopCaptureImg();
  int IsTrackbackMoreThanThreeDays();
  int IsGuangdongBeidouVeskaro();
  int GetAlarmDealMaxCount();
  int GetGetRecSlowPlayMsec();
  int GetMapLoadConverge();
  int GetMapLoadPos();
  void SetMapLoadPos(int value);
  // The alarm entries of POP_ALARM, split at ",".
  std::vector<std::wstring> GetPopAlarm();

  // Map, layout, video, snapshot and unit sections.
  int GetMapType();
  void SetMapType(int value);
  int GetGpsFix();
  void SetGpsFix(int value);
  int GetVehiCount();
  void SetVehiCount(int value);
  int GetIECoreVersion();
  CString GetMapInfoDownAddr();
  int IsLockMapOnAlarm();
  int IsMapClusterEnable();
  int IsMapInsertVehicle();
  int IsMapLoadTypeEnable();
  int IsMapTypeEnable();
  int IsShowSearchBox();
  int IsMapUpdateInfo();
  int IsUseHttps();
  int IsMapParseAddress();
  // All five results are returned by reference. The coordinates are texts, so this interface
  // forces no rounding through a floating type; a caller that needs numbers must convert them
  // itself.
  void GetMapStartup(int& mapType, CString& startPage, CString& longitude, CString& latitude, int& zoom);
  // Longitude comes before latitude, as in GetMapStartup. Both are texts, so a swapped pair
  // compiles and would put the centre in the wrong place.
  void SetMapCentre(const wchar_t* longitude, const wchar_t* latitude);
  // CLayoutMgr has a GetLayout too, which returns its own member, starting at 3. The two are
  // separate values, so check which object a caller asks.
  int GetLayout();
  void SetLayout(int value);
  int GetLayoutViewMode();
  void SetLayoutViewMode(int value);
  int GetCurSelTab();
  void SetCurSelTab(int value);
  int GetShowPaneNav();
  void SetShowPaneNav(int value);
  int GetShowRealRun();
  void SetShowRealRun(int value);
  int GetPaneViewMax();
  int GetLeftWidth();
  void SetLeftWidth(int value);
  int GetShowBestViewNum();
  void SetShowBestViewNum(int value);
  int GetPlaybackBufferSize();
  int GetSnapshotPictureFormat();
  void SetSnapshotPictureFormat(int value);
  int IsRecordOutputAvi();
  int IsUseSDL();
  void SetUseSDL(int value);
  int IsSelectAudioEncoder();
  int IsSnapshotEnable();
  int GetSnapshotInterval();
  int GetSnapshotStartTime();
  int GetSnapshotStopTime();
  int GetSnapshotUploadMode();
  int GetMaxCaptureCount();
  int GetDataWater();
  void SetDataWater(int value);
  int GetTemperatureUnit();
  // UnitText.h declares a free function of the same name, with 0 for Celsius and 1 for Fahrenheit.
  // Inside this class the plain name means this member, so the free one has to be called as
  // ::SetTemperatureUnit.
  void SetTemperatureUnit(int value);

  // Device commands, IO names, hot keys, preset texts, login and talk-back.
  int GetFormatHdd();
  int GetMileageClear();
  int GetRemoveAlarm();
  int GetRestartDev();
  int GetRestoreFactory();
  int GetDisableFenceAlarm();
  int GetIoNameEnable();
  void SetIoNameEnable(int value);
  CString GetIoNameText();
  void SetIoNameText(const wchar_t* value);
  int GetIoNameShow();
  void SetIoNameShow(int value);
  // The four results go out through pointers, in the order in which SetHotKey takes the values.
  // The virtual key and the modifiers are both WORD, so the compiler does not notice when they are
  // exchanged.
  bool GetHotKey(int command, int* flag1, int* flag2, WORD* virtualKey, WORD* modifiers);
  void SetHotKey(int command, int flag1, int flag2, WORD virtualKey, WORD modifiers);
  CString GetTtsText(int index);
  void SetTtsText(int index, const wchar_t* value);
  // The login that an upgrade notice tells the devices to download with.
  CString GetUpgradeNoticeUser();
  CString GetUpgradeNoticePassword();
  int GetAllOnline();
  void SetAllOnline(int value);
  int GetAutoLogin();
  void SetAutoLogin(int value);
  int GetOpenDevLog();
  // The coordinate getters of the login controls return the setting as text. Splitting it into
  // numbers is left to the caller, who should also expect an empty or incomplete text, since a
  // user can edit an INI file by hand.
  CString GetCtrlCoordLoginBtnClose();
  CString GetCtrlCoordLoginBtnExit();
  CString GetCtrlCoordLoginBtnMin();
  CString GetCtrlCoordLoginBtnOk();
  CString GetCtrlCoordLoginBtnSet();
  CString GetCtrlCoordLoginCheckAutologin();
  CString GetCtrlCoordLoginCheckKeeppsw();
  CString GetCtrlCoordLoginCmbPwd();
  CString GetCtrlCoordLoginCmbSrvip();
  CString GetCtrlCoordLoginCmbUser();
  CString GetCtrlCoordLoginStaticPwd();
  CString GetCtrlCoordLoginStaticSrvip();
  CString GetCtrlCoordLoginStaticUser();
  CString GetZephTalkBackIp();
  void SetZephTalkBackIp(const wchar_t* value);
  // This port is handled as text, while GetKqrtPort and GetHttpProxyPort return numbers, so it
  // needs a conversion before it can be used as a number.
  CString GetZephTalkBackPort();
  void SetZephTalkBackPort(const wchar_t* value);
  CString GetZephTalkBackMsid();
  void SetZephTalkBackMsid(const wchar_t* value);
  CString GetZephTalkBackMSName();
  void SetZephTalkBackMSName(const wchar_t* value);
  // The password is kept encrypted in the file; a plain value left by an
  // older client is read once and stored encrypted.
  CString GetZephTalkBackMSPsw();
  // Unlike the setters around it, this one reports a result, because encryption can fail where
  // writing a plain text would not. A caller should not tell the user that the password is saved
  // before checking it.
  bool SetZephTalkBackMSPsw(const wchar_t* value);
  CString GetZephTalkBackGroupID();
  void SetZephTalkBackGroupID(const wchar_t* value);
  int GetZephTalkBackCom();
  void SetZephTalkBackCom(int value);
  CString GetZephTalkBackBaudRate();
  void SetZephTalkBackBaudRate(const wchar_t* value);
  CString GetKqrtIp();
  int GetKqrtPort();

  // "app.ini", "ver.ini" and the INI files of the program folder.
  CString GetAlarmShield();
  bool SetAlarmShield(const wchar_t* value);
  int GetAlarmActionUrgency();
  int GetNoGpsAlarm();
  void SetNoGpsAlarm(int value);
  CString GetFileVersion();
  // In each entry first is the map type value and second the caption to show. Use the value, not
  // the position in the vector, when storing a choice.
  std::vector<MapTypeEntry> GetMapTypeList();
  int GetPluginCount();
  CString GetPluginCaption(int index);
  CString GetPluginNormalImg(int index);
  CString GetPluginOverImg(int index);
  CString GetPluginFileName(int index);
  CString GetContextInfoText(int id);
  void SetContextInfoText(int id, const wchar_t* value);
  CString GetContextEventText(int id);
  void SetContextEventText(int id, const wchar_t* value);
  int IsShowMapMarker();
  int GetUIStyle();
  void SetUIStyle(int value);
  int GetUITemplet();
  void SetUITemplet(int value);

  // Short secrets sealed under the per-user key of the data folder, for
  // storage beside the settings; false when they cannot be sealed or opened.
  bool SealSecret(const wchar_t* plain, CString& sealed);
  // The plain text comes back through the reference and counts only when the result is true. The
  // key belongs to the user, so a text sealed under another user's key is not expected to open
  // here.
  bool OpenSecret(const CString& sealed, CString& plain);
  // This is static and gets only the text, so it needs no object. A true answer tells the form of
  // the text, not that OpenSecret will succeed with it.
  static bool IsSealedSecret(const CString& text);

  // The key is the vehicle IDNO, with one entry for each. CString compares case-sensitively, so
  // "ab1" and "AB1" would be two different vehicles.
  std::map<CString, DriverInfo> m_mapDriverInfo;

 private:
  // The peer class can reach all private members, so renaming or retyping one of them can break
  // code outside this class.
  friend class ConfigSelvoINIPeer;

  // Pairs a value with the flag that guards its only initialisation. A once_flag cannot be reset,
  // so a value read this way stays for the life of the object, and a later edit of the file shows
  // only after a restart. The flag can be neither copied nor moved, which makes the struct, and
  // with it the whole class, non-copyable.
  struct OnceValue {
    std::once_flag flag;
    // A plain int is enough because std::call_once makes the stored value visible to the threads
    // that return from it. Reading it without going through the flag first would lose that
    // guarantee and could give the initial 0.
    int value = 0;
  };

  // "config.ini" through its cache.
  int ConfigInt(const wchar_t* section, const wchar_t* key, int defaultValue);
  CString ConfigText(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue);
  bool SetConfigInt(const wchar_t* section, const wchar_t* key, int value);
  bool SetConfigText(const wchar_t* section, const wchar_t* key, const wchar_t* value);
  // Each key needs an OnceValue of its own. If two keys shared one, the second would get the value
  // read for the first, and its own default would never be looked at.
  int ConfigIntOnce(OnceValue& once, const wchar_t* section, const wchar_t* key, int defaultValue);
  // Takes the member together with its section and key, so both must name the same option. A wrong
  // key would leave the member and the file holding different settings.
  void SetMember(std::atomic<int32_t>& member, const wchar_t* section, const wchar_t* key, int value);
  // "app.ini" of the configuration folder through its cache.
  int AppInt(const wchar_t* section, const wchar_t* key, int defaultValue);
  CString AppText(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue);
  bool SetAppText(const wchar_t* section, const wchar_t* key, const wchar_t* value);
  // Files read and written at every call.
  CString ProgramFile(const wchar_t* name) const;
  // The File... helpers are static and work from the path they are given, so they cannot see the
  // two cache members. Keep them for files without a cache; used on a cached one, the file and its
  // cache could come to disagree.
  static int FileInt(const CString& path, const wchar_t* section, const wchar_t* key, int defaultValue);
  static CString FileText(const CString& path, const wchar_t* section, const wchar_t* key,
                          const wchar_t* defaultValue);
  static bool SetFileText(const CString& path, const wchar_t* section, const wchar_t* key, const wchar_t* value);
  static bool SetFileInt(const CString& path, const wchar_t* section, const wchar_t* key, int value);
  // Nothing is returned, so a caller that depends on the file must find out for itself whether it
  // exists afterwards.
  static void CreateOwnerOnlyIfMissing(const CString& path);

  CString LangCaptionKey();
  CString SecretKeyPath() const;
  bool ProtectText(const wchar_t* plain, CString& sealed);
  void LoadMember(std::atomic<int32_t>& member, const wchar_t* section, const wchar_t* key, int defaultValue);
  // Unlike LoadMember this takes no section, so callers cannot choose one. The fallback is
  // separate from the default, which lets a missing key and an unacceptable value lead to
  // different results.
  void LoadClamped(std::atomic<int32_t>& member, const wchar_t* key, int defaultValue, int low, int high,
                   int otherwise);

  CString m_strAppPath;
  CString m_strConfigPath;
  // Members are built in the order of declaration and destroyed in reverse. The caches come after
  // the two path strings, so these exist before the caches and outlive them; keep that order.
  CIniCache m_iniConfig;
  CIniCache m_iniApp;
  CString m_strVersionPath;

  // Atomics let any thread read an option while another reloads it, without a lock. This covers
  // one member at a time, not a group.
  std::atomic<int32_t> m_nDragMainStream{0};
  std::atomic<int32_t> m_nDbClkMainStream{0};
  std::atomic<int32_t> m_nVehiCount{0};
  std::atomic<int32_t> m_nMapType{0};
  std::atomic<int32_t> m_nGpsFix{0};
  // The minimum and maximum are stored one after the other. When 1 and 3 are replaced by 5 and 8,
  // a reader in between can get 5 and 3, so it must cope with a minimum above the maximum.
  std::atomic<int32_t> m_nDelayMinSec{0};
  std::atomic<int32_t> m_nDelayMaxSec{0};
  std::atomic<int32_t> m_nDDrawRGB16{0};
  std::atomic<int32_t> m_nSpeedUnit{0};
  std::atomic<int32_t> m_nInputTimeout{0};
  std::atomic<int32_t> m_nAlarmCloseSec{0};
  std::atomic<int32_t> m_nAlarmCkClose{0};
  std::atomic<int32_t> m_nVideoAutoClose{0};
  std::atomic<int32_t> m_nVideoClose{0};
  std::atomic<int32_t> m_nVideoAutoCloseTcpDisconnect{0};
  std::atomic<int32_t> m_nGoogleHostCheck{0};
  std::atomic<int32_t> m_nViewMode{0};
  std::atomic<int32_t> m_nViewSize{0};
  std::atomic<int32_t> m_nCntMode{0};
  std::atomic<int32_t> m_nAlarmCount{0};
  // Starts at 30 rather than 0, so code that reads it before the first load gets a usable number.
  std::atomic<int32_t> m_nPolling{30};
  std::atomic<int32_t> m_nPreVideoCoverTip{0};
  std::atomic<int32_t> m_nPreVideoCover{1};

  // A bare file name: the INI functions of Windows look for such a name in the Windows directory,
  // so it has to be joined with a folder before use.
  CString m_strMapTypeFile{L"MapType.ini"};

  CString m_strProgramFolder;
  CString m_strDataFolder;
  CMutexLock m_lockDriverInfo;
  // One OnceValue for each option that keeps its first reading; a new option of this kind needs
  // another member here.
  OnceValue m_onceDevLostTime;
  OnceValue m_onceDisableFenceAlarm;
  OnceValue m_onceMapUpdateInfo;
  OnceValue m_onceShowAdasAlarm;
  OnceValue m_onceShowAlarmDeal;
  OnceValue m_onceShowDiskNotExist;
  OnceValue m_onceUseJsonSubsGps;
  OnceValue m_onceVideoTip3_4;
};

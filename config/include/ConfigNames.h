// Section and key names that several accessors of the configuration store
// (and the language manager) share. Constant-initialised, so they are ready
// before any static constructor runs.
#pragma once

// The texts are the names under which settings are stored. Changing one makes its accessors look
// for another entry, so a value saved under the old name is no longer found.
inline constexpr wchar_t SECTION_CONFIG[] = L"CONFIG";
inline constexpr wchar_t SECTION_CUSTOM[] = L"CUSTOM";
// These are arrays, not pointers: this one has four elements with the terminator. They decay to
// const wchar_t* and last as long as the program, so a pointer to one stays valid.
inline constexpr wchar_t SECTION_MAP[] = L"MAP";
inline constexpr wchar_t SECTION_CLIENT_LAYOUT[] = L"CLIENT_LAYOUT";
inline constexpr wchar_t SECTION_CTRL_COORDINATE[] = L"CTRL_COORDINATE";
inline constexpr wchar_t SECTION_VIDEO[] = L"VIDEO";
inline constexpr wchar_t SECTION_AUDIO[] = L"AUDIO";
inline constexpr wchar_t SECTION_ALARM[] = L"ALARM";
inline constexpr wchar_t SECTION_OTHER[] = L"OTHER";
inline constexpr wchar_t SECTION_SNAPSHOT_MULTIPLE[] = L"SNAPSHOT_MULTIPLE";
inline constexpr wchar_t SECTION_HOTKEY[] = L"HOTKEY";
inline constexpr wchar_t SECTION_LANGUAGE[] = L"LANGUAGE";

// Cached options.
inline constexpr wchar_t KEY_DRAGMAINSTREAM[] = L"DRAGMAINSTREAM";
inline constexpr wchar_t KEY_DBCLKMAINSTREAM[] = L"DBCLKMAINSTREAM";
inline constexpr wchar_t KEY_VEHICOUNT[] = L"VEHICOUNT";
inline constexpr wchar_t KEY_MAPTYPE[] = L"MAPTYPE";
inline constexpr wchar_t KEY_GPSFIX[] = L"GPSFIX";
inline constexpr wchar_t KEY_DELAYMINSEC[] = L"DELAYMINSEC";
inline constexpr wchar_t KEY_DELAYMAXSEC[] = L"DELAYMAXSEC";
inline constexpr wchar_t KEY_DDRAWRGB16[] = L"DDRAWRGB16";
inline constexpr wchar_t KEY_SPEEDUNIT[] = L"SPEEDUNIT";
// Mixed case, unlike the keys around it; the text is kept exactly as it is stored.
inline constexpr wchar_t KEY_INPUTTIMEOUT[] = L"InputTimeout";
// COLSE is the spelling of the stored key, here and in the VIDEO keys below. Respelling the text
// would name a different key.
inline constexpr wchar_t KEY_ALARMCOLSESEC[] = L"ALARMCOLSESEC";
inline constexpr wchar_t KEY_ALARMCKCLOSE[] = L"ALARMCKCLOSE";
inline constexpr wchar_t KEY_VIDEO_AUTO_COLSE[] = L"VIDEO_AUTO_COLSE";
inline constexpr wchar_t KEY_VIDEO_COLSE[] = L"VIDEO_COLSE";
// Begins with the whole of VIDEO_AUTO_COLSE but is a key of its own, so the names must be compared
// in full, not by prefix.
inline constexpr wchar_t KEY_VIDEO_AUTO_COLSE_TCP_DISCONNECT[] = L"VIDEO_AUTO_COLSE_TCP_DISCONNECT";
inline constexpr wchar_t KEY_GOOGLE_HOST_CHECK[] = L"GOOGLE_HOST_CHECK";
inline constexpr wchar_t KEY_VOCIE_CLOSE[] = L"VOCIE_CLOSE";
inline constexpr wchar_t KEY_VIEWMODE[] = L"VIEWMODE";
inline constexpr wchar_t KEY_VIEWSIZE[] = L"VIEWSIZE";
inline constexpr wchar_t KEY_CNTMODE[] = L"CNTMODE";
inline constexpr wchar_t KEY_ALARMCOUNT[] = L"ALARMCOUNT";
inline constexpr wchar_t KEY_POLLING[] = L"POLLING";
inline constexpr wchar_t KEY_PREVIDEOCOVERTIP[] = L"PREVIDEOCOVERTIP";
// A separate key from PREVIDEOCOVERTIP, of which it is a prefix.
inline constexpr wchar_t KEY_PREVIDEOCOVER[] = L"PREVIDEOCOVER";

// Login, folders and map centre.
inline constexpr wchar_t KEY_VEK_LONGINNAME[] = L"VEK_LONGINNAME";
inline constexpr wchar_t KEY_DIRSVR[] = L"DirSvr";
inline constexpr wchar_t KEY_DIRPORT[] = L"DirPort";
inline constexpr wchar_t KEY_SERVERIP[] = L"ServerIP";
inline constexpr wchar_t KEY_WEBGIS[] = L"WebGIS";
inline constexpr wchar_t KEY_WEBPORT[] = L"WebPort";
inline constexpr wchar_t KEY_DOWNPATH[] = L"DOWNPATH";
inline constexpr wchar_t KEY_IMGPATH[] = L"IMGPATH";
inline constexpr wchar_t KEY_ADDR[] = L"ADDR";
inline constexpr wchar_t KEY_LONGITUDE[] = L"LONGITUDE";
inline constexpr wchar_t KEY_LATITUDE[] = L"LATITUDE";
inline constexpr wchar_t KEY_ZOOM[] = L"ZOOM";

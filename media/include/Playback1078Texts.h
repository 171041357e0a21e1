// The JT/T 1078 playback modes and speeds as the program names them.
#pragma once

inline const wchar_t* const kPlayModes1078[] = {L"正常回放", L"快进回放", L"关键帧快退回放", L"关键帧播放",
                                                L"单帧上传"};
inline const wchar_t* const kPlaySpeeds1078[] = {L"无效", L"1倍", L"2倍", L"4倍", L"8倍", L"16倍"};

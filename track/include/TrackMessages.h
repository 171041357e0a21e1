// The messages between the track pane, its replay control and its info pane.
#pragma once

#include <windows.h>

// From the replay control to the track pane, which relays them to the info pane.
constexpr UINT WM_TRACK_TOTAL = 5632;           // wParam total
constexpr UINT WM_TRACK_CHART_POINT = 5633;     // wParam point
constexpr UINT WM_TRACK_POINT_SELECTED = 5634;  // wParam index, lParam point
constexpr UINT WM_TRACK_PLAY_START = 5636;      // to the pane: wParam the GPS-distance flag
constexpr UINT WM_TRACK_VEHICLE = 5637;         // wParam the vehicle's main device id
constexpr UINT WM_TRACK_EXPORT = 5638;
constexpr UINT WM_TRACK_PLAY_STATE = 5640;      // wParam state
constexpr UINT WM_TRACK_PROGRESS = 5641;        // wParam points received
constexpr UINT WM_TRACK_STOPPED = 5648;
constexpr UINT WM_TRACK_CLEARED = 5649;
// From the info pane through the track pane to the replay control.
constexpr UINT WM_TRACK_SELECT_POINT = 5635;    // wParam index
// To the track pane.
constexpr UINT WM_TRACK_WAITING = 5639;         // wParam 1 show, 0 hide
constexpr UINT WM_TRACK_FREE = 5650;            // wParam a heap object to delete
constexpr UINT WM_TRACK_IGNORED = 5651;
constexpr UINT WM_TRACK_POINT_ADDRESS = 5652;  // wParam a heap CString address, lParam its packed position
// To the replay control.
constexpr UINT WM_TRACK_STOP_QUERY = 4030;
constexpr UINT WM_TRACK_POINT = 5671;           // wParam a new point
constexpr UINT WM_TRACK_LOAD_PERCENT = 13317;   // wParam percentage received

/* libvuzedar: the map library. Map windows in Web Mercator over an offline
 * basemap or the user's tiles, with vehicles, clusters, markers, tracks,
 * a toolbar and drawing tools; datum conversions; reverse geocoding answered
 * by the platform server. Every call returns 0 for success unless its comment
 * says otherwise; yes/no queries answer 0 for yes. Texts are wide strings. */
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "win/base.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VUZEDAR_API __attribute__((visibility("default")))

typedef void* HMAP;
typedef void* HGEOCODER;

/* Error results. */
#define MAP_ERR_HANDLE (-1)  /* no such map, track, marker, vehicle or geocoder */
#define MAP_ERR_PARAM (-2)   /* missing or malformed argument */
#define MAP_ERR_EXISTS (-3)  /* the key is already on the map */
/* Geocoder answers (results of the synchronous calls, third value of the callback). */
#define MAP_GEO_NOT_FOUND 1  /* no address known for the point */
#define MAP_GEO_TIMEOUT 2    /* the server did not answer in time */
#define MAP_GEO_FAILED 3     /* the server could not be reached or refused */

/* Vehicle icon click menus: (map key, menu item, sub-item, user value). May be
 * called on any thread. */
typedef void (*MAP_ClickMenuCB)(int key, int item, int subItem, void* user);
/* Map events on the window's thread: 1, 2, 3, 9, 10 object drawn (longitude
 * list, latitude list, colour or circle radius in metres); 4 search area drawn;
 * 5 maximise; 6 map type menu; 7 save the view (longitude, latitude, zoom);
 * 8 change the map type (type); 102 vehicle clicked (text 3 = its key; 0 when a
 * click elsewhere cleared the selected vehicle). */
typedef void (*MAP_MapMarkerCB)(int event, const wchar_t* text1, const wchar_t* text2, const wchar_t* text3,
                                void* user);
/* Reverse geocoding result on the geocoder's thread: (found, address, result
 * code, request value, 0, user value). */
typedef void (*MAP_GeocoderCB)(int found, const wchar_t* address, int code, void* request, int reserved,
                               void* user);

/* Process set-up. */
VUZEDAR_API int MAP_Initialize(void);
VUZEDAR_API int MAP_UnInitialize(void);
VUZEDAR_API int MAP_SetUseHttps(int use);
VUZEDAR_API int MAP_SetUseIECore(int version);
VUZEDAR_API int MAP_InitLangague(const wchar_t* language);
VUZEDAR_API int MAP_SetBrowserType(int type);
VUZEDAR_API int MAP_LoadSkin(int skin);
VUZEDAR_API int MAP_SetMapIPPort(const wchar_t* address, int port);
VUZEDAR_API int MAP_SetMapLoadPos(int fromServer);
VUZEDAR_API int MAP_SetProxyServer(int type, int port, const wchar_t* host, const wchar_t* user,
                                   const wchar_t* password);
/* 1 when a map type needs a component that must be installed first; never here. */
VUZEDAR_API int MAP_IsInstallMapInfo(void);

/* Map windows. */
VUZEDAR_API int MAP_InitMap(int mapType, HWND container, int zoom, const wchar_t* centreLng,
                            const wchar_t* centreLat, int isMain, const wchar_t* style, int autoAddress,
                            const wchar_t* typeList, HMAP* map, int toolRight);
VUZEDAR_API int MAP_FreeMap(HMAP map);
VUZEDAR_API int MAP_IsLoadComplete(HMAP map);
VUZEDAR_API int MAP_MoveWnd(HMAP map);
VUZEDAR_API int MAP_ShowToolbar(HMAP map, int button, int show);
VUZEDAR_API int MAP_ChangeToolbar(HMAP map, int button, int state);
VUZEDAR_API int MAP_SetClickMenuCB(HMAP map, void* user, MAP_ClickMenuCB callback);
VUZEDAR_API int MAP_SetMapMarkerCB(HMAP map, void* user, MAP_MapMarkerCB callback);
/* User tile sources: "mbtiles:<file>", "folder:<dir>" (z/x/y.png) or an
 * http(s) template with {z}, {x} and {y}; an empty text returns to the basemap. */
VUZEDAR_API int MAP_SetTileSource(HMAP map, const wchar_t* source);

/* Vehicles. */
VUZEDAR_API int MAP_InsertVehicle(HMAP map, int key);
VUZEDAR_API int MAP_SetVehicleName(HMAP map, int key, const wchar_t* name);
VUZEDAR_API int MAP_SetVehiIcon(HMAP map, int key, int kind);
VUZEDAR_API int MAP_SetVehiMenu(HMAP map, int key, int item, const wchar_t* text, int hasSubItems);
VUZEDAR_API int MAP_SetVehiPopMenuName(HMAP map, int key, int item, int subItem, const wchar_t* text);
VUZEDAR_API int MAP_DelVehiPopMenu(HMAP map, int key, int item, int reserved);
VUZEDAR_API int MAP_UpdateVehicle(HMAP map, int key, const wchar_t* lng, const wchar_t* lat, int direction,
                                  int kind, const wchar_t* text, const wchar_t* time, const wchar_t* balloonHtml);
VUZEDAR_API int MAP_UpdateVehicleEx(HMAP map, int key, const wchar_t* lng, const wchar_t* lat, int direction,
                                    int image, const wchar_t* speed, const wchar_t* time, const wchar_t* status,
                                    int reserved);
VUZEDAR_API int MAP_UpdateVehicleByList(HMAP map);
VUZEDAR_API int MAP_SelectVehicle(HMAP map, int key);
VUZEDAR_API int MAP_DeleteVehicle(HMAP map, int key);
VUZEDAR_API int MAP_SetClusterEnable(HMAP map, int off);
VUZEDAR_API int MAP_IsClusterEnable(HMAP map);
VUZEDAR_API int MAP_UpdateCluster(HMAP map);

/* Markers: kind 1 point, 2 rectangle, 3 polygon, 4 search area, 9 line,
 * 10 circle (label = radius in metres). Pop-up HTML knows <img src="..."/>,
 * <span class="b">...</span> and <br/>; other tags are dropped. */
VUZEDAR_API int MAP_InsertMarker(HMAP map, int* marker);
VUZEDAR_API int MAP_UpdateMarker(HMAP map, int marker, int kind, const wchar_t* name, const wchar_t* lngList,
                                 const wchar_t* latList, int category, const wchar_t* colour,
                                 const wchar_t* popupHtml, const wchar_t* label);
VUZEDAR_API int MAP_DeleteMarker(HMAP map, int marker);
VUZEDAR_API int MAP_SelectMarker(HMAP map, int marker);

/* Tracks. */
VUZEDAR_API int MAP_TKInsertTrack(HMAP map, int* track);
VUZEDAR_API int MAP_TKSetTrackColor(int track, const wchar_t* colour);
VUZEDAR_API int MAP_TKPushPoint(int track, const wchar_t* lng, const wchar_t* lat);
VUZEDAR_API int MAP_TKDrawPoint(int track);
VUZEDAR_API int MAP_TKInsertMarker(int track, int key, int kind);
VUZEDAR_API int MAP_TKUpdateMarker(int track, int key, const wchar_t* name, const wchar_t* lng, const wchar_t* lat,
                                   int direction, int kind, const wchar_t* reserved, const wchar_t* status, int show,
                                   const wchar_t* speed, const wchar_t* time);
VUZEDAR_API int MAP_TKSelectMarker(int track, int key);
VUZEDAR_API int MAP_TKDeleteTrack(int track);

/* Coordinates: systems 0 WGS-84, 1 GCJ-02, 2 BD-09 (3 counts as 1). */
VUZEDAR_API int MAP_ConvertGps(int from, double lng, double lat, int to, double* outLng, double* outLat);

/* Reverse geocoding. */
VUZEDAR_API int MAP_OpenGeocoder(int kind, int cacheSize, int workers, HGEOCODER* geocoder);
VUZEDAR_API int MAP_SetGeocoderCBEx(HGEOCODER geocoder, void* user, MAP_GeocoderCB callback);
VUZEDAR_API int MAP_SetMapHandle(HGEOCODER geocoder, HMAP map);
VUZEDAR_API int MAP_GeocoderAddress(HGEOCODER geocoder, const wchar_t* lng, const wchar_t* lat, void* request);
VUZEDAR_API int MAP_GetCeoAddress(HGEOCODER geocoder, const wchar_t* lng, const wchar_t* lat, wchar_t* address,
                                  int size);
VUZEDAR_API int MAP_GetCeoCity(HGEOCODER geocoder, const wchar_t* lng, const wchar_t* lat, wchar_t* city, int size);
VUZEDAR_API int MAP_CloseGeocoder(HGEOCODER geocoder);

#ifdef __cplusplus
}
#endif

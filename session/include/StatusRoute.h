// The main window's choice of how vehicle status stays current after login:
// the running-state channel, one JSON subscription for everything, or three
// (GPS, alarm, notify). Chosen by [CONFIG] IsUseJsonSubsGps and the server build.
#pragma once

enum StatusRouteKind {
  STATUS_ROUTE_RUNNING = 0,
  STATUS_ROUTE_JSON_ALL = 1,
  STATUS_ROUTE_JSON_SPLIT = 2,
};

StatusRouteKind ChooseStatusRoute(int useJsonSubsGps, int svrBuild);
// Opens the route for the current build and switch and returns it; the
// running-state route also needs the vehicle-alarm subscription, which the
// caller opens beside it.
StatusRouteKind OpenStatusRoute();
void CloseStatusRoute();
// Hands a changed device list (32-byte IDNO entries) to the open subscriptions.
void UpdateStatusRouteDevices(const void* idnos, int count);

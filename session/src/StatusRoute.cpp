#include "StatusRoute.h"

#include "ConfigSelvoINI.h"
#include "LoginInfo.h"
#include "MgrJsonSubscribe.h"
#include "VehicleRunning.h"

namespace {

StatusRouteKind CurrentRoute() {
  return ChooseStatusRoute(CConfigSelvoINI::GetInstance()->IsUseJsonSubsGps(),
                           CLoginInfo::GetInstance()->GetAppInfo()->nSvrBuild);
}

}  // namespace

StatusRouteKind ChooseStatusRoute(int useJsonSubsGps, int svrBuild) {
  if (useJsonSubsGps == 0 || svrBuild <= SVR_BUILD_JSON_SUBSCRIBE_ALL) return STATUS_ROUTE_RUNNING;
  return svrBuild < SVR_BUILD_JSON_SUBSCRIBE_SPLIT ? STATUS_ROUTE_JSON_ALL : STATUS_ROUTE_JSON_SPLIT;
}

StatusRouteKind OpenStatusRoute() {
  const StatusRouteKind route = CurrentRoute();
  switch (route) {
    case STATUS_ROUTE_RUNNING:
      CVehicleRunning::GetInstance()->Start();
      break;
    case STATUS_ROUTE_JSON_ALL:
      CMgrJsonSubscribeAll::GetInstance().Open();
      break;
    case STATUS_ROUTE_JSON_SPLIT:
      CMgrJsonSubscribeGPS::GetInstance().Open();
      CMgrJsonSubscribeAlarm::GetInstance().Open();
      CMgrJsonSubscribeNotify::GetInstance().Open();
      break;
  }
  return route;
}

void CloseStatusRoute() {
  switch (CurrentRoute()) {
    case STATUS_ROUTE_RUNNING:
      CVehicleRunning::GetInstance()->Stop();
      break;
    case STATUS_ROUTE_JSON_ALL:
      CMgrJsonSubscribeAll::GetInstance().Close();
      break;
    case STATUS_ROUTE_JSON_SPLIT:
      CMgrJsonSubscribeGPS::GetInstance().Close();
      CMgrJsonSubscribeAlarm::GetInstance().Close();
      CMgrJsonSubscribeNotify::GetInstance().Close();
      break;
  }
}

void UpdateStatusRouteDevices(const void* idnos, int count) {
  if (CConfigSelvoINI::GetInstance()->IsUseJsonSubsGps() == 0) return;
  auto update = [idnos, count](CMgrJsonSubscribe& subscribe) {
    subscribe.SetDevices(idnos, count);
    subscribe.UpdateDeviceList();
  };
  if (CLoginInfo::GetInstance()->GetAppInfo()->nSvrBuild < SVR_BUILD_JSON_SUBSCRIBE_SPLIT) {
    update(CMgrJsonSubscribeAll::GetInstance());
    return;
  }
  update(CMgrJsonSubscribeAlarm::GetInstance());
  update(CMgrJsonSubscribeNotify::GetInstance());
  update(CMgrJsonSubscribeGPS::GetInstance());
}

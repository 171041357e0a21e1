// User data: the device-fence and fuel-table downloads.
#include "ChannelCalls.h"
#include "TaskRequest.h"

using namespace wirox;

WX_TASK_OPEN(WIROX_USROpenDevFence, Family::DevFence)
WX_TASK_REG(WIROX_USRSetDevFence, Family::DevFence, kMain, FUNTypedDataCB)
WX_TASK_START(WIROX_USRStartDevFence, Family::DevFence, "dev-fences")
WX_TASK_STOP(WIROX_USRStopDevFence, Family::DevFence)
WX_TASK_CLOSE(WIROX_USRCloseDevFence, Family::DevFence)

WX_TASK_OPEN(WIROX_USROpenDevOliResistance, Family::OilTable)
WX_TASK_REG(WIROX_USRSetDevOliResistanceCB, Family::OilTable, kMain, FUNTypedDataCB)
WX_TASK_START(WIROX_USRStartDevOliResistance, Family::OilTable, "oil-tables")
WX_TASK_STOP(WIROX_USRStopDevOliResistance, Family::OilTable)
WX_TASK_CLOSE(WIROX_USRCloseDevOliResistance, Family::OilTable)

// Brings every view of one vehicle up to date: its rows in the event pane,
// its item in the device tree and the device status list, which then shows it.
#pragma once

class CVehicleBase;

void UpdateVehicleViews(CVehicleBase* vehicle);

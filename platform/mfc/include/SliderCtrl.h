// CSliderCtrl.
#pragma once

// CSpinButtonCtrl.
#pragma once

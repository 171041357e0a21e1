// CToolTipCtrl.
#pragma once

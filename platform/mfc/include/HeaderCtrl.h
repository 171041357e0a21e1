// CHeaderCtrl.
#pragma once

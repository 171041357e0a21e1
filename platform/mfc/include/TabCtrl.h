// CTabCtrl.
#pragma once

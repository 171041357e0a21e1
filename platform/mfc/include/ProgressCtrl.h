// CProgressCtrl.
#pragma once

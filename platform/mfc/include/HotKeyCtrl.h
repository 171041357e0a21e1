// CHotKeyCtrl.
#pragma once

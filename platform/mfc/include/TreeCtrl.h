// CTreeCtrl.
#pragma once

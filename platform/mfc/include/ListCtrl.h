// CListCtrl.
#pragma once

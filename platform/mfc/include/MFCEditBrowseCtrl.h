// CMFCEditBrowseCtrl.
#pragma once

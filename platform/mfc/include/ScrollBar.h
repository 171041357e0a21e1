// CScrollBar.
#pragma once

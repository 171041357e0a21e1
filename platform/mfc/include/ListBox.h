// CListBox.
#pragma once

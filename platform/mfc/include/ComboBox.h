// CComboBox.
#pragma once

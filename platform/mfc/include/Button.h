// CButton.
#pragma once

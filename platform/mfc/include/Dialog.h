// CDialog.
#pragma once

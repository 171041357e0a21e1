// CEdit.
#pragma once

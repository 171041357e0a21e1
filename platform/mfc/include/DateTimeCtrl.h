// CDateTimeCtrl.
#pragma once

// CRichEditCtrl.
#pragma once

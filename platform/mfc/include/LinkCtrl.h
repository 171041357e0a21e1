// CLinkCtrl.
#pragma once

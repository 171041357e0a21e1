#pragma once
#include "afx.h"
#include "CriticalSection.h"
#include "Event.h"
#include "Mutex.h"
#include "Semaphore.h"
#include "SingleLock.h"
#include "SyncObject.h"

#include "FactoryGroup.h"

#include <new>

CDevGroup* CFactoryGroup::Create() { return new (std::nothrow) CDevGroup; }

void CFactoryGroup::Destroy(CDevGroup* group) { delete group; }

/*
 * Supplies default alloc and free hooks that both report success.
 */
#include "ObjBase.h"

CObjBase::~CObjBase() = default;

BOOL CObjBase::OnAlloc() { return TRUE; }

BOOL CObjBase::OnFree() { return TRUE; }

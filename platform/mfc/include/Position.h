#pragma once
// An iteration position in the class library's lists and maps.
struct __POSITION {};
typedef __POSITION* POSITION;
#ifndef BEFORE_START_POSITION
#define BEFORE_START_POSITION ((POSITION)-1L)
#endif

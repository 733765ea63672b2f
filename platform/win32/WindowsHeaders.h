#pragma once
// The Win32 API for the Windows front ends: windows.h with what the build always asks of it, so
// that the headers that need it first (shellapi.h, commctrl.h, oleacc.h) can follow.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

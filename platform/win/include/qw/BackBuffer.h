// The ARGB32 back buffers of top-level windows, for the presenters.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "win/base.h"

namespace qw {

// The buffer of a top-level window, creating or resizing it to the window.
// The pointer stays valid until the window is resized or destroyed; readers on
// other threads than the painting one use ReadBackBuffer instead.
bool GetBackBuffer(HWND topLevel, int* width, int* height, int* stride, const uint32_t** pixels);

// Calls `read` with the pixels (0xAARRGGBB, `stride` in bytes) while holding the buffer's lock.
using BackBufferReader = std::function<void(int width, int height, int stride, const uint32_t* pixels)>;
bool ReadBackBuffer(HWND topLevel, const BackBufferReader& read);
// Fills `area` (window coordinates, clipped to the buffer) with one colour
// under the buffer's lock: what no window paints afterwards keeps it.
bool FillBackBuffer(HWND topLevel, const RECT& area, uint32_t argb);

// Called after EndPaint and ReleaseDC with the area drawn, in the top-level
// window's coordinates. Called on the painting thread without locks held.
using BackBufferChangedFn = void (*)(HWND topLevel, const RECT& dirty);
void SetBackBufferChangedHook(BackBufferChangedFn hook);

// PNG screenshots: one top-level window's buffer, or the visible top-level
// windows composed by z-order onto the virtual desktop.
bool ScreenshotWindowPng(HWND window, const char* path);
bool ScreenshotDesktopPng(const char* path);
// The virtual desktop's size for desktop screenshots and display DCs (default 1920x1080).
void SetVirtualDesktopSize(int width, int height);
void GetVirtualDesktopSize(int* width, int* height);

}  // namespace qw

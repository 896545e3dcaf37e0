// Wgl: the WGL calls of Windows (pixel formats, rendering contexts, SwapBuffers) as a thin
// layer over an offscreen EGL context. A device context here draws into a canvas, the
// backing store of the control it stands for: SwapBuffers reads the frame back into it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TCanvas;

struct TGLDeviceContext;
struct TGLRenderContext;
using HDC = TGLDeviceContext*;
using HGLRC = TGLRenderContext*;

// Win32's PIXELFORMATDESCRIPTOR, 40 bytes as the callers fill it in.
#pragma pack(push, 1)
struct PIXELFORMATDESCRIPTOR {
    std::uint16_t nSize;
    std::uint16_t nVersion;
    std::uint32_t dwFlags;
    std::uint8_t iPixelType;
    std::uint8_t cColorBits;
    std::uint8_t cRedBits, cRedShift, cGreenBits, cGreenShift, cBlueBits, cBlueShift;
    std::uint8_t cAlphaBits, cAlphaShift;
    std::uint8_t cAccumBits, cAccumRedBits, cAccumGreenBits, cAccumBlueBits, cAccumAlphaBits;
    std::uint8_t cDepthBits;
    std::uint8_t cStencilBits;
    std::uint8_t cAuxBuffers;
    std::uint8_t iLayerType;
    std::uint8_t bReserved;
    std::uint32_t dwLayerMask;
    std::uint32_t dwVisibleMask;
    std::uint32_t dwDamageMask;
};
#pragma pack(pop)
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the Win32 descriptor is 40 bytes");

// dwFlags and iPixelType, with Win32's values.
enum : std::uint32_t {
    PFD_DOUBLEBUFFER = 0x00000001, PFD_STEREO = 0x00000002, PFD_DRAW_TO_WINDOW = 0x00000004,
    PFD_DRAW_TO_BITMAP = 0x00000008, PFD_SUPPORT_GDI = 0x00000010,
    PFD_SUPPORT_OPENGL = 0x00000020, PFD_DEPTH_DONTCARE = 0x20000000,
};
enum : std::uint8_t { PFD_TYPE_RGBA = 0, PFD_TYPE_COLORINDEX = 1, PFD_MAIN_PLANE = 0 };

// The one pixel format the layer offers: RGBA 8 bits a channel, 24-bit depth, 8-bit stencil.
// Depth is always there, whatever the descriptor asks: picking reads it back.
constexpr int GLPixelFormat = 1;
constexpr int GLDepthBits = 24;

// A device context that draws into Window (not owned; it must outlive the context). The
// frame's size is the canvas's size at each wglMakeCurrent and SwapBuffers; Presented runs
// after a frame has landed (a control repaints from its backing store then).
[[nodiscard]] HDC CreateGLDC(TCanvas& Window, std::function<void()> Presented = {});
// Releases a device context made by CreateGLDC; a current context on it is made not current.
void DeleteGLDC(HDC DC);
// The serial number of DC's surface, the same for no two surfaces of the process: a new one
// (the canvas took another size) holds no frame yet. 0 before the first wglMakeCurrent.
[[nodiscard]] std::uint64_t GLSurfaceSerial(HDC DC);

// Win32's calls. ChoosePixelFormat answers 0 for what the layer cannot draw (colour index,
// no OpenGL support); SetPixelFormat takes a format once per device context, as Windows.
int ChoosePixelFormat(HDC DC, const PIXELFORMATDESCRIPTOR* Descriptor);
bool SetPixelFormat(HDC DC, int Format, const PIXELFORMATDESCRIPTOR* Descriptor);
// Null when no context can be made (no EGL display, no OpenGL); GLLastError says why.
HGLRC wglCreateContext(HDC DC);
// (null, null) makes no context current.
bool wglMakeCurrent(HDC DC, HGLRC Context);
bool wglDeleteContext(HGLRC Context);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
// Reads the frame of the context last made current on DC back into its canvas.
bool SwapBuffers(HDC DC);

// What the last failing call of this layer met, for messages and test output.
std::string GLLastError();
// The EGL platform the layer runs on: "surfaceless" (Mesa) or "default"; empty until a
// display has been opened.
std::string GLPlatformName();

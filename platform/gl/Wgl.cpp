// Wgl over EGL: one display for the process (Mesa's surfaceless platform where the client
// offers it, the default display otherwise), compatibility-profile contexts, and a pbuffer of
// the canvas's size per device context.
#include "platform/gl/Wgl.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Canvas_p.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

struct TGLDeviceContext {
    TCanvas* Window = nullptr;
    std::function<void()> Presented;
    int PixelFormat = 0;
    EGLSurface Surface = EGL_NO_SURFACE;
    int Width = 0;
    int Height = 0;
    HGLRC LastContext = nullptr; // the context SwapBuffers reads from
    std::uint64_t Serial = 0;    // of Surface
};

struct TGLRenderContext {
    EGLContext Context = EGL_NO_CONTEXT;
};

namespace {

std::string& LastError() {
    static std::string Text;
    return Text;
}

bool Fail(std::string Text) {
    LastError() = std::move(Text);
    return false;
}

std::string EglErrorText(const char* Call) {
    char Code[16];
    std::snprintf(Code, sizeof Code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(Call) + " failed (EGL error " + Code + ")";
}

bool HasExtension(const char* List, std::string_view Name) {
    if (!List)
        return false;
    std::string_view Rest(List);
    while (!Rest.empty()) {
        const std::size_t End = std::min(Rest.find(' '), Rest.size());
        if (Rest.substr(0, End) == Name)
            return true;
        Rest.remove_prefix(std::min(End + 1, Rest.size()));
    }
    return false;
}

// The process's display. Never terminated: contexts may be released by static destructors
// at exit (the 3D view's pool), and EGL frees its own state when the process ends.
struct TDisplay {
    EGLDisplay Display = EGL_NO_DISPLAY;
    EGLConfig Config = nullptr;
    std::string Platform;
    std::string Error;
};

EGLDisplay OpenDisplay(std::string& Platform) {
    const char* Client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasExtension(Client, "EGL_MESA_platform_surfaceless")) {
        auto GetPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (GetPlatformDisplay) {
            EGLDisplay Display =
                GetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (Display != EGL_NO_DISPLAY && eglInitialize(Display, nullptr, nullptr)) {
                Platform = "surfaceless";
                return Display;
            }
        }
    }
    EGLDisplay Display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (Display != EGL_NO_DISPLAY && eglInitialize(Display, nullptr, nullptr)) {
        Platform = "default";
        return Display;
    }
    return EGL_NO_DISPLAY;
}

TDisplay* MakeDisplay() {
    auto* D = new TDisplay;
    D->Display = OpenDisplay(D->Platform);
    if (D->Display == EGL_NO_DISPLAY) {
        D->Error = EglErrorText("eglInitialize");
        return D;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        D->Error = EglErrorText("eglBindAPI(EGL_OPENGL_API)");
        return D;
    }
    const EGLint Attributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, GLDepthBits, EGL_STENCIL_SIZE, 8, EGL_NONE,
    };
    EGLint Count = 0;
    if (!eglChooseConfig(D->Display, Attributes, &D->Config, 1, &Count) || Count < 1) {
        D->Config = nullptr;
        D->Error = "no EGL configuration with OpenGL, RGBA 8888, depth 24 and pbuffers";
    }
    return D;
}

// The display, or null with LastError set.
TDisplay* Display() {
    static TDisplay* const D = MakeDisplay();
    if (!D->Config) {
        Fail(D->Error);
        return nullptr;
    }
    return D;
}

HDC CurrentDC = nullptr;
HGLRC CurrentContext = nullptr;
std::vector<HDC> LiveDCs; // so a deleted context is forgotten by every DC that drew with it

int CanvasExtent(int Value) { return std::max(Value, 1); }

// Gives DC a pbuffer of its canvas's size; a zero-sized canvas (a minimised window) gets a
// 1 x 1 surface, so the context can still be made current.
bool FitSurface(TDisplay& D, HDC DC) {
    const TSize Size = DC->Window->Size();
    const int Width = CanvasExtent(Size.cx), Height = CanvasExtent(Size.cy);
    if (DC->Surface != EGL_NO_SURFACE && DC->Width == Width && DC->Height == Height)
        return true;
    const EGLint Attributes[] = {EGL_WIDTH, Width, EGL_HEIGHT, Height, EGL_NONE};
    EGLSurface Surface = eglCreatePbufferSurface(D.Display, D.Config, Attributes);
    if (Surface == EGL_NO_SURFACE)
        return Fail(EglErrorText("eglCreatePbufferSurface"));
    // A surface that is current is freed by EGL only once it is no longer current.
    if (DC->Surface != EGL_NO_SURFACE)
        eglDestroySurface(D.Display, DC->Surface);
    static std::uint64_t Surfaces = 0;
    DC->Surface = Surface;
    DC->Serial = ++Surfaces;
    DC->Width = Width;
    DC->Height = Height;
    return true;
}

bool MakeCurrent(TDisplay& D, HDC DC, HGLRC Context) {
    if (!FitSurface(D, DC))
        return false;
    if (!eglMakeCurrent(D.Display, DC->Surface, DC->Surface, Context->Context))
        return Fail(EglErrorText("eglMakeCurrent"));
    CurrentDC = DC;
    CurrentContext = Context;
    DC->LastContext = Context;
    return true;
}

void ReleaseCurrent() {
    if (TDisplay* D = Display())
        eglMakeCurrent(D->Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    CurrentDC = nullptr;
    CurrentContext = nullptr;
}

// GL's rows run bottom-up; the canvas's top-down. Alpha is forced opaque: the cleared
// colour's alpha (0 in the 3D view) is not the window's transparency.
QImage ReadFrame(int Width, int Height) {
    GLint Alignment = 4, RowLength = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &Alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &RowLength);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    QImage Frame(Width, Height, QImage::Format_RGB32);
    std::vector<std::uint32_t> Rows(static_cast<std::size_t>(Width) * Height);
    glReadPixels(0, 0, Width, Height, GL_BGRA, GL_UNSIGNED_BYTE, Rows.data());
    glPixelStorei(GL_PACK_ALIGNMENT, Alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, RowLength);
    for (int Row = 0; Row < Height; ++Row) {
        const std::uint32_t* Source = Rows.data() + static_cast<std::size_t>(Height - 1 - Row) * Width;
        auto* Target = reinterpret_cast<std::uint32_t*>(Frame.scanLine(Row));
        for (int Column = 0; Column < Width; ++Column)
            Target[Column] = Source[Column] | 0xFF000000u;
    }
    return Frame;
}

} // namespace

HDC CreateGLDC(TCanvas& Window, std::function<void()> Presented) {
    auto* DC = new TGLDeviceContext;
    DC->Window = &Window;
    DC->Presented = std::move(Presented);
    LiveDCs.push_back(DC);
    return DC;
}

void DeleteGLDC(HDC DC) {
    if (!DC)
        return;
    if (CurrentDC == DC)
        ReleaseCurrent();
    if (DC->Surface != EGL_NO_SURFACE)
        if (TDisplay* D = Display())
            eglDestroySurface(D->Display, DC->Surface);
    std::erase(LiveDCs, DC);
    delete DC;
}

std::uint64_t GLSurfaceSerial(HDC DC) { return DC ? DC->Serial : 0; }

int ChoosePixelFormat(HDC DC, const PIXELFORMATDESCRIPTOR* Descriptor) {
    if (!DC || !Descriptor)
        return 0;
    if (!(Descriptor->dwFlags & PFD_SUPPORT_OPENGL) || Descriptor->iPixelType != PFD_TYPE_RGBA) {
        Fail("only RGBA pixel formats with OpenGL support are offered");
        return 0;
    }
    return GLPixelFormat;
}

bool SetPixelFormat(HDC DC, int Format, const PIXELFORMATDESCRIPTOR*) {
    if (!DC || Format != GLPixelFormat)
        return Fail("unknown pixel format");
    // Windows lets a window take its pixel format once.
    if (DC->PixelFormat != 0 && DC->PixelFormat != Format)
        return Fail("the device context has another pixel format");
    DC->PixelFormat = Format;
    return true;
}

HGLRC wglCreateContext(HDC DC) {
    if (!DC || DC->PixelFormat == 0) {
        Fail("no pixel format set on the device context");
        return nullptr;
    }
    TDisplay* D = Display();
    if (!D)
        return nullptr;
    const EGLint Attributes[] = {
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
        EGL_NONE,
    };
    EGLContext Context = eglCreateContext(D->Display, D->Config, EGL_NO_CONTEXT, Attributes);
    if (Context == EGL_NO_CONTEXT) {
        Fail(EglErrorText("eglCreateContext"));
        return nullptr;
    }
    auto* RC = new TGLRenderContext;
    RC->Context = Context;
    return RC;
}

bool wglMakeCurrent(HDC DC, HGLRC Context) {
    if (!Context) {
        ReleaseCurrent();
        return true;
    }
    if (!DC || DC->PixelFormat == 0)
        return Fail("no pixel format set on the device context");
    TDisplay* D = Display();
    return D && MakeCurrent(*D, DC, Context);
}

bool wglDeleteContext(HGLRC Context) {
    if (!Context)
        return Fail("no context");
    if (CurrentContext == Context)
        ReleaseCurrent();
    if (TDisplay* D = Display())
        eglDestroyContext(D->Display, Context->Context);
    for (HDC DC : LiveDCs)
        if (DC->LastContext == Context)
            DC->LastContext = nullptr;
    delete Context;
    return true;
}

HGLRC wglGetCurrentContext() { return CurrentContext; }
HDC wglGetCurrentDC() { return CurrentDC; }

bool SwapBuffers(HDC DC) {
    if (!DC || !DC->LastContext)
        return Fail("no context has drawn on the device context");
    TDisplay* D = Display();
    if (!D)
        return false;
    const HDC OldDC = CurrentDC;
    const HGLRC OldContext = CurrentContext;
    // The frame is read at the surface's size; a resized canvas gets the new size on the
    // next wglMakeCurrent, as a window's back buffer does on its next frame.
    if ((CurrentDC != DC || CurrentContext != DC->LastContext) &&
        !MakeCurrent(*D, DC, DC->LastContext))
        return false;
    const QImage Frame = ReadFrame(DC->Width, DC->Height);
    const TSize Size = DC->Window->Size();
    if (Size.cx > 0 && Size.cy > 0)
        CanvasPrivate::DrawImage(*DC->Window, Frame, Frame.rect(),
                                 Bounds(0, 0, Frame.width(), Frame.height()), SRCCOPY,
                                 std::nullopt);
    if (OldContext && (OldDC != DC || OldContext != CurrentContext))
        MakeCurrent(*D, OldDC, OldContext);
    if (DC->Presented)
        DC->Presented();
    return true;
}

std::string GLLastError() { return LastError(); }

std::string GLPlatformName() {
    TDisplay* D = Display();
    return D ? D->Platform : std::string();
}

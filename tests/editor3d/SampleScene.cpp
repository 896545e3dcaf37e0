/*
 * Draws a fixed scene into the view's current context. The first call makes eight texture names
 * and fills slot 7 with an 8x8 checkerboard. Each call then sets the camera, clears, and draws one
 * of each element, each moved into place by At.
 */
#include "tests/editor3d/SampleScene.h"

#include "editor3d/lopengl1.h"
#include "foundation/IMem32.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <GL/gl.h>

#include <functional>

namespace {

// The push and pop keep each translation local to its Draw, so placements never add up.
void At(double X, double Y, double Z, const std::function<void()>& Draw) {
    glPushMatrix();
    glTranslated(X, Y, Z);
    Draw();
    glPopMatrix();
}

} // namespace

void DrawSampleScene(TView3D& View) {
    if (!View.Textures) {
        ViewGenTextures(View, 8);
        TBitmap Texture(8, 8);
        for (int Y = 0; Y < 8; ++Y)
            for (int X = 0; X < 8; ++X)
                Texture.Canvas().SetPixels(X, Y, (X + Y) % 2 ? clYellow : clNavy);
        ViewUploadTexture(View, 7, Texture);
    }
    ViewLookAt(View);
    glClearColor(0.2f, 0.2f, 0.25f, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ViewBindTexture(View, 0); // never uploaded: the vertex colour shows
    glColor3d(0.5, 0.5, 0.5);
    At(0, -0.05, 0, [] { DrawBox(4, 0.05, 4); });
    glColor3d(0.9, 0.1, 0.1);
    At(-2, 0.5, 0, [] { DrawChamferBox(70, 0.15, 0.5, 0.5, 0.5); });
    glColor3d(0.1, 0.8, 0.2);
    At(0, 0.75, -1.5, [] { DrawChamferCylinder(24, 0.1, 0.4, 0.6, 1.5); });
    glColor3d(0.2, 0.3, 0.9);
    At(2, 0.6, 0, [] { DrawSphere(14, 20, 0.6); });
    glColor3d(1, 1, 1);
    ViewBindTexture(View, 7);
    At(0, 1, 1.5, [] { DrawBox(1, 1, 0.05); });
    // Unbinding leaves later drawing untextured.
    ViewBindTexture(View, 0);
}

// Scenes a file may hold that the drawing must survive: sub-objects that refer to themselves
// or to each other, missing, empty and damaged sub-object files, names that try to leave the
// program's folders, sizes and angles that are zero, huge or not numbers, and rulers that ask
// for nothing or for billions of ticks. None may crash, hang, or stop the drawing of the
// element after it (a red witness box).
#include "editor3d/Desenho3DCena.h"
#include "editor3d/Desenho3DSubobjeto.h"
#include "editor3d/Desenho3DTextura.h"

#include "foundation/IMem32.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Paths.h"
#include "tests/editor3d/CenaTeste.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace CenaTeste;

class Desenho3DHostil : public Fixture {};

// A sub-object element of the viewer drawing standing at (-4, 3, 0), 6 high.
TElemento3D Subobjeto(const std::string& Arquivo) {
    // The name is '#', then the file's base name without folder or extension, then fixed fields,
    // so only the file changes from row to row: Subobjeto("eu") refers to the Plan3D/eu.lobj3d
    // that the first row writes.
    const std::string Nome = "#" + Arquivo + "|0||0|0|1|0|s|1";
    return Elemento(tipoPainel, -4, 3, 0, 2, 6, 2, clLime, Nome.c_str());
}

TElemento3D Texturizado(const std::string& Textura) {
    // A lime panel at the sub-object's place. Only its texture name differs between rows, so a red
    // pixel there can only come from a texture that was read.
    TElemento3D E = Elemento(tipoPainel, -4, 3, 0, 4, 4, 1, clLime);
    E.Textura = Textura;
    return E;
}

// A white box at the same place. Its name carries the ruler or text fields under test.
TElemento3D Regua(const char* Nome) { return Elemento(tipoCubo, -4, 3, 0, 2, 4, 1, clWhite, Nome); }

// A file outside the texture and sub-object folders that no scene may reach: a red bitmap and
// a red box.
void GravaSegredos() {
    // Both secrets are all red. At the probe Pixel(-4, 3, -2), red can come only from them,
    // because every hostile element is lime, blue or white.
    GravaBitmap("segredo.bmp", 4, {clRed, clRed, clRed, clRed});
    GravaCena("segredo.lobj3d", {Elemento(tipoPainel, 0, 1, 0, 2, 2, 2, clRed)});
}

// Gives the secret's full path, so a row can name it absolutely instead of relative to Plan3D or
// PLAN3D\TEX.
AnsiString Absoluto(const char* Nome) { return ExpandFileName(ProgramFolder() + Nome); }

struct Hostil {
    const char* Why;
    std::function<void()> Prepara;
    std::vector<TElemento3D> Elementos;
    // Viewer mode unless a row asks for the editor. The rows with textures, sizes, angles and
    // rulers draw in the editor.
    TModoDesenho Modo = TModoDesenho::Visualizador;
    // Set only on rows whose element should stay lime, so the check at z -0.5 can show that no red
    // texture replaced its colour.
    bool ElementoEmVerde = false; // the hostile element still shows in its own colour
};

TEST_F(Desenho3DHostil, ScenesThatNeitherCrashHangNorStopTheOthers) {
    // Always added last in each row. Seeing red at (6, 2) shows that drawing went on past the
    // hostile elements.
    const TElemento3D Testemunha = Elemento(tipoPainel, 6, 2, 0, 2, 2, 2, clRed);
    // Every coordinate and size is 1e300, so products and squares of these overflow to infinity
    // inside the drawing.
    TElemento3D Enorme = Elemento(tipoCubo, 1e300, -1e300, 1e300, 1e300, 1e300, 1e300, clBlue);
    Enorme.Chanfro = 1e300;
    TElemento3D Angulos = Elemento(tipoPainel, -4, 3, 0, 2, 2, 2, clLime);
    Angulos.Axy = 1e300;
    Angulos.Ayz = -1e308;
    Angulos.Axz = 123456789.5;
    // The same huge angles, with one made infinite and one NaN, for a row apart from the finite
    // ones.
    TElemento3D AngulosInvalidos = Angulos;
    AngulosInvalidos.Axy = INFINITY;
    AngulosInvalidos.Axz = NAN;
    TElemento3D Aspas = Elemento(tipoCubo, -4, 3, 0, 2, 2, 1, clWhite, "!bomba|T1");
    Aspas.Texto = "\"";

    const Hostil Rows[] = {
        {"a sub-object that holds itself",
         [] { GravaCena("Plan3D/eu.lobj3d", {Subobjeto("eu"), Elemento(tipoPainel, 3, 1, 0, 1, 2, 1, clBlue)}); },
         {Subobjeto("eu")}},
        {"two sub-objects that hold each other",
         [] {
             GravaCena("Plan3D/a.lobj3d", {Subobjeto("b")});
             // "A" differs from "a" only in case. On a case-insensitive file system it opens the
             // same file again.
             GravaCena("Plan3D/b.lobj3d", {Subobjeto("a"), Subobjeto("A")});
         },
         {Subobjeto("a"), Subobjeto("b")}},
        {"a chain deeper than any scene needs",
         [] {
             // Writes n0x to n39x, each holding the next. n40x is never written, so the chain is
             // 40 files deep and ends at a missing one.
             for (int I = 0; I < 40; ++I)
                 GravaCena("Plan3D/n" + std::to_string(I) + "x.lobj3d", {Subobjeto("n" + std::to_string(I + 1) + "x")});
         },
         {Subobjeto("n0x")}},
        {"a missing sub-object file", [] {}, {Subobjeto("nada")}},
        {"an empty sub-object file", [] { GravaCena("Plan3D/vazio.lobj3d", {}); }, {Subobjeto("vazio")}},
        {"a damaged sub-object file (it raises while the scene compiles)",
         [] {
             // std::ofstream does not create folders, so Plan3D must exist before the damaged file
             // is written.
             ASSERT_TRUE(ForceDirectories(ProgramFolder() + "Plan3D"));
             // The length argument 8 keeps the embedded zero bytes, which a plain literal would
             // cut at the first zero.
             std::ofstream(HostPath(ProgramFolder() + "Plan3D/danificado.lobj3d"), std::ios::binary)
                 << "LObjeto3D 1.00" << std::string("\xE8\x03\0\0\x21\x01\0\0", 8) << "curto";
         },
         {Subobjeto("danificado")}},
        {"a sub-object name climbing out of Plan3D", GravaSegredos, {Subobjeto("..\\segredo"), Subobjeto("../segredo")}},
        {"an absolute sub-object name", GravaSegredos,
         {Subobjeto(ChangeFileExt(Absoluto("segredo.lobj3d"), "")), Subobjeto("C:\\segredo")}},
        {"a texture name climbing out of PLAN3D\\TEX", GravaSegredos,
         {Texturizado("..\\..\\segredo.bmp"), Texturizado("../../segredo.bmp"), Texturizado("..\\..\\etc\\passwd")},
         TModoDesenho::Editor, true},
        {"an absolute texture name", GravaSegredos,
         {Texturizado(Absoluto("segredo.bmp")), Texturizado("C:\\segredo.bmp"), Texturizado("/etc/passwd")},
         TModoDesenho::Editor, true},
        {"a texture name with wildcards", [] {}, {Texturizado("*.bmp"), Texturizado("?")}, TModoDesenho::Editor, true},
        {"zero sizes",
         [] {},
         {Elemento(tipoCilindro, -4, 3, 0, 2, 0, 2, clLime), Elemento(tipoEsfera, -4, 3, 0, 0, 0, 0, clLime),
          Elemento(tipoCubo, -4, 3, 0, 0, 0, 0, clLime)},
         TModoDesenho::Editor},
        {"sizes that are not numbers",
         [] {},
         {Elemento(tipoCubo, -4, 3, 0, NAN, 1, 1, clLime), Elemento(tipoEsfera, -4, 3, 0, 2, NAN, 2, clLime),
          Elemento(tipoCilindro, -4, 3, 0, INFINITY, 2, 2, clLime)},
         TModoDesenho::Editor},
        {"huge positions, sizes and chamfer", [] {}, {Enorme}, TModoDesenho::Editor},
        {"huge angles", [] {}, {Angulos}, TModoDesenho::Editor, true},
        {"angles that are not numbers", [] {}, {AngulosInvalidos}, TModoDesenho::Editor},
        {"unknown kinds", [] {}, {Elemento(-7, 0, 0, 0, 1, 1, 1, clLime), Elemento(99, 0, 0, 0, 1, 1, 1, clLime)},
         TModoDesenho::Editor},
        {"a ruler without divisions", [] {}, {Regua("@escala|v|100|0|0|0|")}, TModoDesenho::Editor},
        {"a ruler of negative divisions", [] {}, {Regua("@escala|v|100|0|-5|-3|")}, TModoDesenho::Editor},
        {"a ruler asking for billions of ticks", [] {}, {Regua("@escala|v|1|0|2000000000|2000000000|")},
         TModoDesenho::Editor},
        {"a ruler whose limits are not numbers", [] {}, {Regua("@escala|v|abc|x|10|5|")}, TModoDesenho::Editor},
        {"a ruler of huge limits", [] {}, {Regua("@escala|v|1e300|-1e300|10|5|")}, TModoDesenho::Editor},
        {"a text that is one quote", [] {}, {Aspas}},
        {"a text box without height", [] {}, {Elemento(tipoCubo, -4, 3, 0, 2, 0, 1, clWhite, "@texto")},
         TModoDesenho::Editor},
        {"a tag-bound text of the viewer", [] {}, {Elemento(tipoCubo, -4, 3, 0, 2, 2, 1, clWhite, "!bomba|texto=T1|0")}},
    };
    for (const Hostil& R : Rows) {
        SCOPED_TRACE(R.Why);
        // Each row starts with no elements and, going by these calls, no held sub-objects or
        // textures. Files written by one row then cannot answer for the next row's names.
        LiberaSubobjetos();
        LiberaTexturas();
        Cena.Elementos.DefineTotal(0);
        // Files are written before the elements are added and drawn, so the drawing finds them.
        R.Prepara();
        for (const TElemento3D& E : R.Elementos)
            Adiciona(E);
        Adiciona(Testemunha);
        // The mode is set after adding, just before the draw that uses it.
        Cena.Modo = R.Modo;
        Desenha();
        // The drawing must still end with a nonzero list, even for rows that fail to load
        // anything.
        EXPECT_NE(Cena.Lista, 0u);
        EXPECT_TRUE(Parece(Pixel(6, 2, -1), clRed)) << "the element after it: " << Descreve(Pixel(6, 2, -1));
        // This holds in every row, not only in the path rows.
        EXPECT_FALSE(Parece(Pixel(-4, 3, -2), clRed)) << "nothing from outside the folders";
        if (R.ElementoEmVerde) {
            EXPECT_TRUE(Parece(Pixel(-4, 3, -0.5), clLime)) << "in its own colour: " << Descreve(Pixel(-4, 3, -0.5));
        }
        // A NaN or infinity left in the modelview matrix would spoil every later frame, so each of
        // its 16 entries is checked.
        GLdouble Camera[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, Camera);
        for (double V : Camera)
            EXPECT_TRUE(std::isfinite(V)) << "the camera survives";
        // glGetError is read once per row, so an error raised by one row is reported under that
        // row's trace.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

} // namespace

// The texture cache of the scene drawing and the text bitmap an element's text or ruler is
// rendered on.
#include "editor3d/Desenho3DTextura.h"

#include "editor3d/Desenho3DEscala.h"
#include "editor3d/Desenho3DTexto.h"
#include "foundation/IMem32.h"
#include "foundation/beth.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/ShortString.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <type_traits>

namespace {

constexpr int LadoTexto = 256;

// One texture of the cache. The record is moved as bytes by the array, so it holds the
// bitmap by a plain pointer; TCacheTexturas owns what the pointers point to.
struct TTextura {
    ShortString<63> Nome; // lower-cased file name without folder
    TBitmap* Bitmap;
};
static_assert(std::is_trivially_copyable_v<TTextura>);

// The key of a file name. A name longer than the record's 63 characters would be cut, and
// two long names alike in their first 63 would then share one picture; such a name keeps its
// first 54 characters and gets "~" and eight hex digits of a hash of the whole name instead
// (the way short names of long files are made), so different files keep different entries.
AnsiString ChaveDaTextura(std::string_view Caminho) {
    AnsiString Nome = AnsiLowerCase(ExtractFileName(Caminho));
    constexpr std::size_t Maximo = 63, Prefixo = 54;
    if (Nome.size() <= Maximo)
        return Nome;
    std::uint32_t Hash = 2166136261u; // FNV-1a
    for (const char C : Nome)
        Hash = (Hash ^ static_cast<std::uint8_t>(C)) * 16777619u;
    char Sufixo[10];
    std::snprintf(Sufixo, sizeof Sufixo, "~%08X", static_cast<unsigned>(Hash));
    Nome.resize(Prefixo);
    return Nome + Sufixo;
}

// The loaded picture, or an empty bitmap when the file is missing or cannot be read: a bad
// file shows as an untextured element and is not read again until the cache is freed.
std::unique_ptr<TBitmap> LeTextura(std::string_view Caminho) {
    auto Bitmap = std::make_unique<TBitmap>();
    if (!FileExists(Caminho))
        return Bitmap;
    try {
        Bitmap->LoadFromFile(AnsiString(Caminho));
    } catch (const std::exception&) {
        Bitmap = std::make_unique<TBitmap>();
    }
    return Bitmap;
}

class TCacheTexturas {
public:
    TCacheTexturas() {
        FRegistros.TamElemento = sizeof(TTextura);
        FRegistros.Crescimento = 5;
    }
    ~TCacheTexturas() {
        for (int I = 0; I < FRegistros.Total; ++I)
            delete Registro(I).Bitmap;
    }
    TCacheTexturas(const TCacheTexturas&) = delete;
    TCacheTexturas& operator=(const TCacheTexturas&) = delete;

    TBitmap* Carrega(std::string_view Caminho) {
        const AnsiString Chave = ChaveDaTextura(Caminho);
        for (int I = 0; I < FRegistros.Total; ++I)
            if (Registro(I).Nome.Str() == Chave)
                return Registro(I).Bitmap;
        std::unique_ptr<TBitmap> Bitmap = LeTextura(Caminho);
        FRegistros.DefineTotal(FRegistros.Total + 1);
        TTextura& Novo = Registro(FRegistros.Total - 1);
        Novo.Nome.Assign(Chave);
        Novo.Bitmap = Bitmap.release();
        return Novo.Bitmap;
    }

private:
    TTextura& Registro(int I) const { return *static_cast<TTextura*>(FRegistros.PonteiroDe(I)); }

    TIMem32 FRegistros;
};

std::unique_ptr<TCacheTexturas> Texturas;
std::unique_ptr<TBitmap> BitmapTexto;

TBitmap& BitmapDoTexto() {
    if (!BitmapTexto) {
        auto Bitmap = std::make_unique<TBitmap>(LadoTexto, LadoTexto);
        Bitmap->SetPixelFormat(pf24bit);
        BitmapTexto = std::move(Bitmap);
    }
    return *BitmapTexto;
}

bool ERegua(std::string_view Texto) {
    constexpr std::string_view Marca = "@escala|";
    return Texto.size() >= Marca.size() && LowerCase(Texto.substr(0, Marca.size())) == Marca;
}

// The background: the texture stretched over the whole bitmap, or the colour. A texture that
// could not be read is empty and would draw nothing, leaving the last element's text on the
// bitmap; the colour is filled then. True when a texture was drawn.
bool PintaFundo(TCanvas& Canvas, TColor Cor, std::string_view CaminhoTextura) {
    Canvas.Brush().SetColor(Cor);
    const TBitmap* Textura = CaminhoTextura.empty() ? nullptr : CarregaTextura(CaminhoTextura);
    if (Textura && !Textura->Empty()) {
        Canvas.StretchDraw(Rect(0, 0, LadoTexto, LadoTexto), *Textura);
        return true;
    }
    // Right and bottom edges are exclusive: the last column and row keep what they held, as
    // the bitmap always had them.
    Canvas.FillRect(Rect(0, 0, LadoTexto - 1, LadoTexto - 1));
    return false;
}

TColor CorDoTexto(TColor Cor) {
    const TColor Rgb = ColorToRGB(Cor);
    return RGB(static_cast<std::uint8_t>(CorContraste(255 - GetRValue(Rgb))),
               static_cast<std::uint8_t>(CorContraste(255 - GetGValue(Rgb))),
               static_cast<std::uint8_t>(CorContraste(255 - GetBValue(Rgb))));
}

void EscreveTexto(TCanvas& Canvas, std::string_view Texto) {
    AnsiString Linha = AnsiString(Texto) + " ";
    if (Linha.front() == '"') {
        // "text": the quotes go and the text starts one blank from the left edge. A lone quote
        // leaves nothing to drop.
        Linha = Trim(std::string_view(Linha).substr(1));
        if (!Linha.empty())
            Linha.pop_back();
        Canvas.TextOut(Canvas.TextWidth(" "), LadoTexto / 2 - Canvas.Font().Height() / 2, Linha);
        return;
    }
    Canvas.TextOut(LadoTexto - Canvas.TextWidth(Linha), LadoTexto / 2 - Canvas.Font().Height() / 2, Linha);
}

// Divisions and subdivisions as counts: 10 when missing or not an integer, and held far
// below the int's end so that the "+ 1" of the ruler cannot overflow (the ruler caps them
// at its height in pixels anyway).
int Contagem(std::string_view Texto) {
    constexpr std::int32_t Limite = 1'000'000;
    return std::clamp(StrToIntDef(Texto, 10), -Limite, Limite);
}

void EscreveRegua(TCanvas& Canvas, std::string_view Texto, TColor Cor) {
    const double Maximo = TextoParaNumero(CampoDoTexto(3, Texto));
    const double Minimo = TextoParaNumero(CampoDoTexto(4, Texto));
    const int Divisoes = Contagem(CampoDoTexto(5, Texto));
    const int Subdivisoes = Contagem(CampoDoTexto(6, Texto));
    constexpr int Topo = LadoTexto / 37;
    DesenhaEscala(Canvas, Cor, LadoTexto / 12, static_cast<int>(Round(LadoTexto * 0.37)), Topo, LadoTexto - Topo,
                  Maximo, Minimo, Subdivisoes + 1, Divisoes + 1);
}

// The average character width of the canvas font, as GDI's text metrics give it: the width
// of the 52 letters divided by 52, the way Windows measures a dialog font's average.
double LarguraMedia(const TCanvas& Canvas) {
    return Canvas.TextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0;
}

} // namespace

TBitmap* CarregaTextura(std::string_view Caminho) {
    if (Caminho.empty())
        return nullptr;
    if (!Texturas)
        Texturas = std::make_unique<TCacheTexturas>();
    return Texturas->Carrega(Caminho);
}

namespace {
std::uint64_t Geracao = 0;
} // namespace

void LiberaTexturas() {
    Texturas.reset();
    ++Geracao;
}

std::uint64_t GeracaoDasTexturas() { return Geracao; }

TBitmap* TexturaTexto(std::string_view Texto, TColor Cor, std::string_view CaminhoTextura, double DX, double DY) {
    if (DY == 0)
        return nullptr;
    TBitmap& Bitmap = BitmapDoTexto();
    TCanvas& Canvas = Bitmap.Canvas();
    const bool Textura = PintaFundo(Canvas, Cor, CaminhoTextura);
    const bool Regua = ERegua(Texto);
    TFont& Fonte = Canvas.Font();
    Fonte.SetName("Arial");
    Fonte.SetHeight(Regua ? LadoTexto / 30 : LadoTexto - LadoTexto / 7);
    // A width left by the previous element would narrow this one again.
    Fonte.SetWidth(0);
    const double Aspecto = DX / DY;
    if (Aspecto != 1)
        AjustaLarguraFonte(Canvas, Aspecto);
    const TColor Contraste = CorDoTexto(Cor);
    Fonte.SetColor(Contraste);
    if (Regua) {
        EscreveRegua(Canvas, Texto, Contraste);
        return &Bitmap;
    }
    Canvas.SetBkMode(Textura ? TRANSPARENT : OPAQUE);
    EscreveTexto(Canvas, Texto);
    return &Bitmap;
}

void LiberaBitmapTexto() { BitmapTexto.reset(); }

void AjustaLarguraFonte(TCanvas& Canvas, double A) {
    // A face of no width or of no height (A zero, infinite or not a number) has no shape to
    // keep; a negative size is a mirrored face of the same proportions.
    if (A == 1 || A == 0 || !std::isfinite(A))
        return;
    const double Media = LarguraMedia(Canvas);
    const double Altura = Canvas.TextHeight("Xg");
    if (Media <= 0 || Altura <= 0)
        return;
    const double Alvo = A * (Altura / Media);
    // Width 0 would mean the face's own width and a width of thousands of characters a font
    // no one can read: the width stays between one pixel and 40 times the average, as far as
    // the layer stretches a face.
    const double Largura = std::clamp(std::fabs(Canvas.Font().Height() / Alvo), 1.0, 40 * Media);
    const int Nova = static_cast<int>(Round(Largura));
    if (Nova != Canvas.Font().Width())
        Canvas.Font().SetWidth(Nova);
}

// Serialising shapes, the .lobjp shapes file and its parser.
//
// File: int32 record size (211), then per shape its 211-byte record, NumPontos x 16 bytes of
// points and TamTexto bytes of text, then 4 pseudo-random bytes. The bytes past the used
// length of the three short strings are pseudo-random 0..254; the handle fields are zero.
#include "editor2d/ShapeModel.h"

#include "editor2d/Blocos_p.h"
#include "editor2d/ShapeRandom_p.h"
#include "foundation/IMem32.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>

namespace {

void AppendBytes(AnsiString& Out, const void* Data, std::size_t Count) {
    Out.append(static_cast<const char*>(Data), Count);
}

void AppendPoints(AnsiString& Out, const TObjetoVetorial& Objeto) {
    if (Objeto.NumPontos <= 0 || Objeto.Pontos == 0)
        return;
    const auto Bytes = Blocos::Conteudo(Objeto.Pontos);
    const std::size_t Count = static_cast<std::size_t>(Objeto.NumPontos) * TamPontoVetorial;
    AppendBytes(Out, Bytes.data(), std::min(Count, Bytes.size()));
    Out.append(Count - std::min(Count, Bytes.size()), '\0'); // a block never runs short
}

// The record as it goes into a file or a buffer: no handles.
TObjetoVetorial WithoutHandles(const TObjetoVetorial& Objeto) {
    TObjetoVetorial Copy = Objeto;
    Copy.Pontos = 0;
    Copy.TextoObjeto = 0;
    return Copy;
}

template <std::size_t N>
void PreencheSobra(ShortString<N>& Field) {
    if (Field.Len < N)
        ShapeRandom::FillSpare(Field.Chars + Field.Len, N - Field.Len);
}

std::int32_t ReadInt32(std::span<const std::uint8_t> Image, std::size_t At) {
    std::int32_t V;
    std::memcpy(&V, Image.data() + At, 4);
    return V;
}

[[noreturn]] void Damaged(const AnsiString& Why, std::size_t Shape) {
    throw EShapeFileError("Arquivo de objetos danificado: " + Why + " (objeto " +
                          IntToStr(static_cast<std::int64_t>(Shape) + 1) + ").");
}

// Shapes lie one after the other, but where the next begins is known only once the counts of
// this one are read: asking for the bytes a few shapes ahead keeps the walk from waiting on
// memory at every shape.
void Prefetch(std::span<const std::uint8_t> Image, std::size_t At) {
    constexpr std::size_t Ahead = 2048;
    if (Image.size() - At > Ahead + 128) {
        __builtin_prefetch(Image.data() + At + Ahead);
        __builtin_prefetch(Image.data() + At + Ahead + 64);
        __builtin_prefetch(Image.data() + At + Ahead + 128);
    }
}

// Where one shape's parts lie in the image.
struct ShapeSpan {
    std::size_t Points, Text, End;
};

// The 32-bit field at Offset of the record at At; the bytes that a record size of Size
// leaves out read as zero, as they do in the record itself.
std::int32_t FieldAt(std::span<const std::uint8_t> Image, std::size_t At, std::size_t Size,
                     std::size_t Offset) {
    if (Offset + 4 <= Size)
        return ReadInt32(Image, At + Offset);
    std::uint8_t Bytes[4] = {};
    if (Offset < Size)
        std::memcpy(Bytes, Image.data() + At + Offset, std::min<std::size_t>(4, Size - Offset));
    std::int32_t V;
    std::memcpy(&V, Bytes, 4);
    return V;
}

// The shape whose record starts at At. Counts are taken as stored (a text length of 0 or
// less means no text); only a record, points or text that run past the image are refused.
ShapeSpan ShapeAt(std::span<const std::uint8_t> Image, std::size_t At, std::size_t Size,
                  std::size_t Shape) {
    if (Image.size() - At < Size)
        Damaged("registro incompleto"_a, Shape);
    const std::int32_t NumPontos = FieldAt(Image, At, Size, offsetof(TObjetoVetorial, NumPontos));
    const std::int32_t TamTexto = FieldAt(Image, At, Size, offsetof(TObjetoVetorial, TamTexto));
    if (NumPontos < 0)
        Damaged("número de pontos negativo"_a, Shape);
    const std::size_t Points = At + Size;
    const std::size_t PointBytes = static_cast<std::size_t>(NumPontos) * TamPontoVetorial;
    if (Image.size() - Points < PointBytes)
        Damaged("pontos além do fim do arquivo"_a, Shape);
    const std::size_t Text = Points + PointBytes;
    const std::size_t TextBytes = TamTexto > 0 ? static_cast<std::size_t>(TamTexto) : 0;
    if (Image.size() - Text < TextBytes)
        Damaged("texto além do fim do arquivo"_a, Shape);
    return {Points, Text, Text + TextBytes};
}

} // namespace

AnsiString ShapeModel::SerializaObjeto(int I) {
    TObjetoVetorial* Objeto = PegaObjeto(I);
    if (!Objeto)
        return {};
    Objeto->Indice = I;
    const TObjetoVetorial Record = WithoutHandles(*Objeto);
    AnsiString Out;
    Out.reserve(TamObjetoVetorial + static_cast<std::size_t>(Objeto->NumPontos) * 16 +
                static_cast<std::size_t>(std::max(0, +Objeto->TamTexto)));
    AppendBytes(Out, &Record, TamObjetoVetorial);
    AppendPoints(Out, *Objeto);
    Out += TextoDoObjeto(*Objeto);
    return Out;
}

void ShapeModel::InsereSerializado(int I, std::string_view Bytes, bool Deslocado) {
    if (I < 0 || Bytes.size() < TamObjetoVetorial)
        return;
    TObjetoVetorial Record;
    std::memcpy(&Record, Bytes.data(), TamObjetoVetorial);
    const std::int32_t NumPontos = Record.NumPontos, TamTexto = Record.TamTexto;
    const std::size_t Rest = Bytes.size() - TamObjetoVetorial;
    if (NumPontos < 0 || TamTexto < 0 ||
        static_cast<std::size_t>(NumPontos) * TamPontoVetorial > Rest ||
        Rest - static_cast<std::size_t>(NumPontos) * TamPontoVetorial <
            static_cast<std::size_t>(TamTexto))
        return;
    CriaLista();
    if (I >= NumeroDeObjetos())
        FLista->DefineTotal(I + 1);
    TObjetoVetorial& Objeto = *PegaObjeto(I);
    // Whatever the slot held is released here: the bytes carry copies, never the blocks.
    LiberaBlocos(Objeto);
    Objeto = Record;
    EsqueceBlocos(Objeto);
    const char* At = Bytes.data() + TamObjetoVetorial;
    DefineNumPontos(Objeto, NumPontos);
    if (NumPontos > 0)
        std::memcpy(Blocos::Conteudo(Objeto.Pontos).data(), At,
                    static_cast<std::size_t>(NumPontos) * TamPontoVetorial);
    At += static_cast<std::size_t>(NumPontos) * TamPontoVetorial;
    DefineTextoDoObjeto(Objeto, std::string_view(At, static_cast<std::size_t>(TamTexto)));
    if (!Deslocado)
        return;
    const bool KeepDepth = Objeto.Tipo == tvCubo || Objeto.Tipo == tvCilindro;
    const int Shifted = KeepDepth ? Objeto.NumPontos - 1 : Objeto.NumPontos;
    for (int P = 0; P < Shifted; ++P) {
        const TPontoVetorial Q = PontoDoObjeto(P, Objeto, FOffX, FOffY);
        PoePonto(P, Objeto, FOffX, FOffY, Q.x + GradeX - 1, Q.y + GradeY - 1);
    }
}

AnsiString ShapeModel::SerializaObjetos() const {
    const int Count = NumeroDeObjetos();
    if (Count == 0)
        return {};
    std::size_t Size = 4;
    for (int I = 0; I < Count; ++I) {
        const TObjetoVetorial& Objeto = *PegaObjeto(I);
        Size += TamObjetoVetorial + static_cast<std::size_t>(Objeto.NumPontos) * 16 +
                static_cast<std::size_t>(std::max(0, +Objeto.TamTexto));
    }
    AnsiString Out;
    Out.reserve(Size + 4); // room for the file's trailer, so saving never copies the image
    const std::int32_t RecordSize = TamObjetoVetorial;
    AppendBytes(Out, &RecordSize, 4);
    for (int I = 0; I < Count; ++I) {
        const TObjetoVetorial& Objeto = *PegaObjeto(I);
        TObjetoVetorial Record = WithoutHandles(Objeto);
        PreencheSobra(Record.Visivel);
        PreencheSobra(Record.Classe);
        PreencheSobra(Record.TextoExtra);
        AppendBytes(Out, &Record, TamObjetoVetorial);
        AppendPoints(Out, Objeto);
        if (Objeto.TamTexto > 0 && Objeto.TextoObjeto != 0) {
            const auto Text = Blocos::Conteudo(Objeto.TextoObjeto);
            AppendBytes(Out, Text.data(), std::min<std::size_t>(Text.size(), Objeto.TamTexto));
        }
    }
    return Out;
}

bool ShapeModel::GravaObjetos(std::string_view FileName, AnsiString* Erro) const {
    AnsiString Image = SerializaObjetos();
    const std::uint32_t Trailer = ShapeRandom::TrailerWord();
    AppendBytes(Image, &Trailer, 4);
    return TrySaveFileSafely(FileName, Image, Erro);
}

void ShapeModel::LeDados(std::span<const std::uint8_t> Image) {
    std::size_t Size = TamObjetoVetorial;
    std::size_t Count = 0;
    if (!Image.empty()) {
        if (Image.size() < 4)
            throw EShapeFileError("Arquivo de objetos danificado: cabeçalho incompleto."_a);
        const std::int32_t Stored = ReadInt32(Image, 0);
        if (Stored <= 0) // a record of no bytes would never advance
            throw EShapeFileError("Arquivo de objetos danificado: tamanho de registro "_a +
                                  IntToStr(Stored) + " inválido."_a);
        Size = static_cast<std::size_t>(std::min(Stored, TamObjetoVetorial));
        // The whole image is walked before the open document is touched.
        for (std::size_t At = 4; At < Image.size(); At = ShapeAt(Image, At, Size, Count).End) {
            Prefetch(Image, At);
            ++Count;
        }
        if (Count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2))
            throw EShapeFileError("Arquivo de objetos danificado: objetos demais."_a);
    }
    LimpaObjetos();
    CriaLista();
    // Zeroed when the file's records are shorter than ours: the bytes beyond Size stay zero.
    FLista->Aloca(static_cast<int>(Count), Size < TamObjetoVetorial);
    std::size_t At = 4;
    for (std::size_t I = 0; I < Count; ++I) {
        Prefetch(Image, At);
        const ShapeSpan Span = ShapeAt(Image, At, Size, I);
        TObjetoVetorial& Objeto = *PegaObjeto(static_cast<int>(I));
        if (I + 16 < Count) { // the list's memory is no longer in the cache either
            auto* Ahead = reinterpret_cast<char*>(PegaObjeto(static_cast<int>(I + 16)));
            __builtin_prefetch(Ahead, 1);
            __builtin_prefetch(Ahead + 64, 1);
            __builtin_prefetch(Ahead + 128, 1);
            __builtin_prefetch(Ahead + 192, 1);
        }
        std::memcpy(&Objeto, Image.data() + At, Size);
        // What the handle fields held has no meaning here.
        Objeto.Pontos = Blocos::AlocaCopia(Image.data() + Span.Points, Span.Text - Span.Points);
        Objeto.TextoObjeto = Blocos::AlocaCopia(Image.data() + Span.Text, Span.End - Span.Text);
        Objeto.TamTexto = static_cast<std::int32_t>(Span.End - Span.Text);
        At = Span.End;
    }
}

void ShapeModel::LeObjetos(std::string_view FileName) {
    TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
    const auto Size = static_cast<std::size_t>(File.Size());
    if (Size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw EShapeFileError("Arquivo de objetos grande demais: " + AnsiString(FileName) + ".");
    if (Size < 4)
        throw EShapeFileError("Arquivo de objetos danificado: " + AnsiString(FileName) +
                              " tem menos de 4 bytes.");
    // Read into a buffer left uninitialised: every byte of it is overwritten by the read.
    const std::unique_ptr<std::uint8_t[]> Buffer(new std::uint8_t[Size]);
    File.ReadBuffer(Buffer.get(), static_cast<std::int32_t>(Size));
    // The last 4 bytes are the pseudo-random trailer, never a record.
    LeDados(std::span<const std::uint8_t>(Buffer.get(), Size - 4));
}

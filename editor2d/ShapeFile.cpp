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

namespace {

constexpr std::int32_t MaxPortas = 1000; // ports per side; a slot is then 0.1 percent high
constexpr int MinRecordSize = 46;        // the counts and the text handle must be there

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

// Where one shape's parts lie in the image, checked against the image's end.
struct ShapeSpan {
    std::size_t Record, Points, Text, End;
};

// A 32-bit field of the record at RecordAt; 0 when a shorter record size leaves it out.
std::int32_t FieldAt(std::span<const std::uint8_t> Image, std::size_t RecordAt, std::size_t Size,
                     std::size_t Offset) {
    return Offset + 4 <= Size ? ReadInt32(Image, RecordAt + Offset) : 0;
}

ShapeSpan CheckShape(std::span<const std::uint8_t> Image, std::size_t At, std::size_t Size,
                     std::size_t Shape) {
    if (Image.size() - At < Size)
        Damaged("registro incompleto"_a, Shape);
    const std::int32_t NumPontos = FieldAt(Image, At, Size, offsetof(TObjetoVetorial, NumPontos));
    const std::int32_t TamTexto = FieldAt(Image, At, Size, offsetof(TObjetoVetorial, TamTexto));
    if (NumPontos < 0)
        Damaged("número de pontos negativo"_a, Shape);
    if (TamTexto < 0)
        Damaged("tamanho de texto negativo"_a, Shape);
    const std::size_t Points = At + Size;
    const std::size_t PointBytes = static_cast<std::size_t>(NumPontos) * TamPontoVetorial;
    if (Image.size() - Points < PointBytes)
        Damaged("pontos além do fim do arquivo"_a, Shape);
    const std::size_t Text = Points + PointBytes;
    if (Image.size() - Text < static_cast<std::size_t>(TamTexto))
        Damaged("texto além do fim do arquivo"_a, Shape);
    for (const std::size_t Ports :
         {offsetof(TObjetoVetorial, NumEntradas), offsetof(TObjetoVetorial, NumSaidas)}) {
        const std::int32_t N = FieldAt(Image, At, Size, Ports);
        if (N < 0 || N > MaxPortas)
            Damaged("número de portas inválido"_a, Shape);
    }
    return {At, Points, Text, Text + static_cast<std::size_t>(TamTexto)};
}

// Every shape's parts, or EShapeFileError: nothing is allocated before the whole image has
// been found sound.
std::vector<ShapeSpan> CheckImage(std::span<const std::uint8_t> Image, std::size_t Size) {
    std::vector<ShapeSpan> Spans;
    for (std::size_t At = 4; At < Image.size(); At = Spans.back().End)
        Spans.push_back(CheckShape(Image, At, Size, Spans.size()));
    const auto Count = static_cast<std::int64_t>(Spans.size());
    for (std::size_t I = 0; I < Spans.size(); ++I) {
        const std::size_t At = Spans[I].Record;
        if (FieldAt(Image, At, Size, offsetof(TObjetoVetorial, Tipo)) != tvConector)
            continue;
        if (FieldAt(Image, At, Size, offsetof(TObjetoVetorial, LigaInicio)) >= Count ||
            FieldAt(Image, At, Size, offsetof(TObjetoVetorial, LigaFim)) >= Count)
            Damaged("conector ligado a um objeto que não existe"_a, I);
    }
    return Spans;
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
    std::size_t Size = 0;
    std::vector<ShapeSpan> Spans;
    if (!Image.empty()) {
        if (Image.size() < 4)
            throw EShapeFileError("Arquivo de objetos danificado: cabeçalho incompleto."_a);
        const std::int32_t Stored = ReadInt32(Image, 0);
        if (Stored < MinRecordSize)
            throw EShapeFileError("Arquivo de objetos danificado: tamanho de registro "_a +
                                  IntToStr(Stored) + " inválido."_a);
        Size = static_cast<std::size_t>(std::min(Stored, TamObjetoVetorial));
        Spans = CheckImage(Image, Size);
    }
    LimpaObjetos();
    CriaLista();
    FLista->Aloca(static_cast<int>(Spans.size()));
    for (std::size_t I = 0; I < Spans.size(); ++I) {
        const ShapeSpan& Span = Spans[I];
        TObjetoVetorial& Objeto = *PegaObjeto(static_cast<int>(I));
        std::memcpy(&Objeto, Image.data() + Span.Record, Size); // the rest stays zero
        const std::int32_t NumPontos = Objeto.NumPontos;
        EsqueceBlocos(Objeto); // what the handle fields held has no meaning here
        if (NumPontos > 0) {
            DefineNumPontos(Objeto, NumPontos);
            std::memcpy(Blocos::Conteudo(Objeto.Pontos).data(), Image.data() + Span.Points,
                        Span.Text - Span.Points);
        }
        DefineTextoDoObjeto(Objeto, std::string_view(
                                        reinterpret_cast<const char*>(Image.data() + Span.Text),
                                        Span.End - Span.Text));
    }
}

void ShapeModel::LeObjetos(std::string_view FileName) {
    TMemoryStream Stream;
    Stream.LoadFromFile(FileName);
    const auto Size = static_cast<std::size_t>(Stream.Size());
    if (Size < 4)
        throw EShapeFileError("Arquivo de objetos danificado: " + AnsiString(FileName) +
                              " tem menos de 4 bytes.");
    // The last 4 bytes are the pseudo-random trailer, never a record.
    LeDados(std::span<const std::uint8_t>(Stream.Memory(), Size - 4));
}

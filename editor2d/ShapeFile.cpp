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
    const std::size_t Before = Out.size();
    Out.resize(Before + static_cast<std::size_t>(Objeto.NumPontos) * TamPontoVetorial);
    for (int I = 0; I < Objeto.NumPontos; ++I) {
        const TPontoVetorial P = LePonto(Objeto, I);
        std::memcpy(Out.data() + Before + static_cast<std::size_t>(I) * TamPontoVetorial, &P,
                    TamPontoVetorial);
    }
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
    for (std::size_t I = Field.Len; I < N; ++I)
        Field.Chars[I] = static_cast<char>(ShapeRandom::FillerByte());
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

// One shape parsed into Out with fresh blocks; the position after it.
std::size_t ParseShape(std::span<const std::uint8_t> Image, std::size_t At, std::size_t Size,
                       std::size_t Shape, TObjetoVetorial& Out) {
    if (Image.size() - At < Size)
        Damaged("registro incompleto"_a, Shape);
    Out = ObjetoVazio();
    std::memcpy(&Out, Image.data() + At, Size);
    At += Size;
    const std::int32_t NumPontos = Out.NumPontos, TamTexto = Out.TamTexto;
    EsqueceBlocos(Out);
    if (NumPontos < 0)
        Damaged("número de pontos negativo"_a, Shape);
    if (TamTexto < 0)
        Damaged("tamanho de texto negativo"_a, Shape);
    const std::size_t PointBytes = static_cast<std::size_t>(NumPontos) * TamPontoVetorial;
    if (Image.size() - At < PointBytes)
        Damaged("pontos além do fim do arquivo"_a, Shape);
    if (Image.size() - At - PointBytes < static_cast<std::size_t>(TamTexto))
        Damaged("texto além do fim do arquivo"_a, Shape);
    if (Out.NumEntradas < 0 || Out.NumEntradas > MaxPortas || Out.NumSaidas < 0 ||
        Out.NumSaidas > MaxPortas)
        Damaged("número de portas inválido"_a, Shape);
    if (NumPontos > 0) {
        DefineNumPontos(Out, NumPontos);
        std::memcpy(Blocos::Conteudo(Out.Pontos).data(), Image.data() + At, PointBytes);
    }
    At += PointBytes;
    DefineTextoDoObjeto(Out, std::string_view(reinterpret_cast<const char*>(Image.data() + At),
                                              static_cast<std::size_t>(TamTexto)));
    return At + static_cast<std::size_t>(TamTexto);
}

void CheckLinks(const std::vector<TObjetoVetorial>& Lista) {
    const auto Count = static_cast<std::int64_t>(Lista.size());
    for (std::size_t I = 0; I < Lista.size(); ++I) {
        const TObjetoVetorial& Objeto = Lista[I];
        if (Objeto.Tipo != tvConector)
            continue;
        if (Objeto.LigaInicio >= Count || Objeto.LigaFim >= Count)
            Damaged("conector ligado a um objeto que não existe"_a, I);
    }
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
    Out.reserve(Size);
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
    std::vector<TObjetoVetorial> Lista;
    try {
        if (!Image.empty()) {
            if (Image.size() < 4)
                throw EShapeFileError("Arquivo de objetos danificado: cabeçalho incompleto."_a);
            std::int32_t Size = ReadInt32(Image, 0);
            if (Size < MinRecordSize)
                throw EShapeFileError("Arquivo de objetos danificado: tamanho de registro " +
                                      IntToStr(Size) + " inválido."_a);
            Size = std::min(Size, TamObjetoVetorial);
            for (std::size_t At = 4; At < Image.size();) {
                Lista.push_back(ObjetoVazio());
                At = ParseShape(Image, At, static_cast<std::size_t>(Size), Lista.size() - 1,
                                Lista.back());
            }
        }
        CheckLinks(Lista);
    } catch (...) {
        for (TObjetoVetorial& Objeto : Lista)
            LiberaBlocos(Objeto);
        throw;
    }
    LimpaObjetos();
    CriaLista();
    FLista->DefineTotal(static_cast<int>(Lista.size()));
    for (std::size_t I = 0; I < Lista.size(); ++I)
        std::memcpy(PegaObjeto(static_cast<int>(I)), &Lista[I], TamObjetoVetorial);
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

// Serialising shapes, the .lobjp shapes file and its parser.
//
// File: int32 record size (211), then per shape its 211-byte record, NumPontos x 16 bytes of
// points and TamTexto bytes of text, then 4 pseudo-random bytes. The bytes past the used
// length of the three short strings are pseudo-random 0..254; the handle fields are zero.
#include "editor2d/ShapeModel.h"

#include "editor2d/Blocos_p.h"
#include "editor2d/ShapeRandom_p.h"
#include "foundation/IMem32.h"
#include "platform/rtl/BlockTable.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"

#include <cstddef>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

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

// Asks for Lines cache lines from At, to read (Write 0) or to write (1).
template <int Write>
void PrefetchLines(const void* At, int Lines) {
    for (int L = 0; L < Lines; ++L)
        __builtin_prefetch(static_cast<const char*>(At) + 64 * L, Write);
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

// What of a shape an image lacks.
enum class Falta { Nada, Registro, Pontos, Texto, Negativo };

// Where the shape whose record starts at At lies in Image, into Span, or what of it Image
// lacks. Counts are taken as stored (a text length of 0 or less means no text).
Falta Extent(std::span<const std::uint8_t> Image, std::size_t At, std::size_t Size,
             ShapeSpan& Span) {
    if (Image.size() - At < Size)
        return Falta::Registro;
    const std::int32_t NumPontos = FieldAt(Image, At, Size, offsetof(TObjetoVetorial, NumPontos));
    const std::int32_t TamTexto = FieldAt(Image, At, Size, offsetof(TObjetoVetorial, TamTexto));
    if (NumPontos < 0)
        return Falta::Negativo;
    Span.Points = At + Size;
    const std::size_t PointBytes = static_cast<std::size_t>(NumPontos) * TamPontoVetorial;
    if (Image.size() - Span.Points < PointBytes)
        return Falta::Pontos;
    Span.Text = Span.Points + PointBytes;
    const std::size_t TextBytes = TamTexto > 0 ? static_cast<std::size_t>(TamTexto) : 0;
    if (Image.size() - Span.Text < TextBytes)
        return Falta::Texto;
    Span.End = Span.Text + TextBytes;
    return Falta::Nada;
}

[[noreturn]] void Damaged(Falta What, std::size_t Shape) {
    switch (What) {
    case Falta::Registro:
        Damaged("registro incompleto"_a, Shape);
    case Falta::Negativo:
        Damaged("número de pontos negativo"_a, Shape);
    case Falta::Pontos:
        Damaged("pontos além do fim do arquivo"_a, Shape);
    default:
        Damaged("texto além do fim do arquivo"_a, Shape);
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

AnsiString ShapeModel::ImagemDoArquivo() const {
    AnsiString Image = SerializaObjetos();
    const std::uint32_t Trailer = ShapeRandom::TrailerWord();
    AppendBytes(Image, &Trailer, 4);
    return Image;
}

bool ShapeModel::GravaObjetos(std::string_view FileName, AnsiString* Erro) const {
    return TrySaveFileSafely(FileName, ImagemDoArquivo(), Erro);
}

// A walk over an image's shapes, which may come in piece by piece: where each shape starts
// and how many blocks their points and texts take.
struct ShapeModel::TPercurso {
    std::size_t Whole; // the image's size once all of it is in
    std::vector<std::size_t> Starts;
    bool Started = false; // the header is read
    std::size_t Size = TamObjetoVetorial;
    std::size_t At = 4; // the next shape's record
    std::size_t Blocks = 0;
};

namespace {

// The two blocks of the shape at At (which lies in Image), as RenovaCopias takes them.
void BlockSources(std::span<const std::uint8_t> Image, std::size_t At, std::size_t Size,
                  TBlockCopy* Copies) {
    ShapeSpan Span{};
    Extent(Image, At, Size, Span);
    Copies[0] = {Image.data() + Span.Points, Span.Text - Span.Points};
    Copies[1] = {Image.data() + Span.Text, Span.End - Span.Text};
}

} // namespace

// Walks on over the shapes that lie wholly in Image, the image's first bytes. With Last,
// Image is the whole image and a shape that runs past it is refused.
void ShapeModel::Avanca(TPercurso& Walk, std::span<const std::uint8_t> Image, bool Last) {
    if (!Walk.Started) {
        if (Image.size() < 4) {
            if (Last && !Image.empty())
                throw EShapeFileError("Arquivo de objetos danificado: cabeçalho incompleto."_a);
            return;
        }
        const std::int32_t Stored = ReadInt32(Image, 0);
        if (Stored <= 0) // a record of no bytes would never advance
            throw EShapeFileError("Arquivo de objetos danificado: tamanho de registro "_a +
                                  IntToStr(Stored) + " inválido."_a);
        Walk.Size = static_cast<std::size_t>(std::min(Stored, TamObjetoVetorial));
        Walk.Starts.reserve(Walk.Whole / (Walk.Size + 16) + 1);
        Walk.Started = true;
    }
    while (Walk.At < Image.size()) {
        Prefetch(Image, Walk.At);
        ShapeSpan Span;
        if (const Falta What = Extent(Image, Walk.At, Walk.Size, Span); What != Falta::Nada) {
            if (!Last)
                break; // the rest of it is still to come
            Damaged(What, Walk.Starts.size());
        }
        Walk.Blocks += (Span.Text > Span.Points) + (Span.End > Span.Text);
        Walk.Starts.push_back(Walk.At);
        Walk.At = Span.End;
    }
}

void ShapeModel::LeDados(std::span<const std::uint8_t> Image) {
    TPercurso Walk{Image.size(), {}};
    Avanca(Walk, Image, true);
    Constroi(Image, Walk);
}

// The walked image becomes the document: nothing is touched before every check has passed.
void ShapeModel::Constroi(std::span<const std::uint8_t> Image, const TPercurso& Walk) {
    if (Walk.Starts.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2))
        throw EShapeFileError("Arquivo de objetos danificado: objetos demais."_a);
    if (Walk.Blocks > Blocos::Espaco() && Walk.Blocks > Blocos::Espaco() + BlocosDoDocumento())
        throw EShapeFileError("Arquivo de objetos grande demais: seus pontos e textos não "
                              "cabem na memória."_a);
    LimpaSelecao();
    const auto Count = static_cast<std::int32_t>(Walk.Starts.size());
    // The open document's list is filled again in place when it has room: its records are
    // overwritten as their blocks give way, with no second pass and no new memory. A list
    // without room, or far too large for the new document, is replaced by one that is had
    // before the open document goes, so a lack of memory keeps that document.
    if (!FLista || FLista->Capacidade < Count || FLista->Capacidade / 2 > Count + 1024) {
        std::unique_ptr<TIMem32> Nova = NovaLista();
        Nova->Aloca(Count, false);
        Nova->Total = 0;
        LimpaObjetos();
        FLista = std::move(Nova);
    }
    try {
        ConstroiObjetos(Image, Walk);
    } catch (...) {
        // Memory ran out: an empty document rather than a part of one that a save would
        // write over the whole file.
        LimpaObjetos();
        throw;
    }
}

// Shape I of the new document over record I, whose blocks (when I is below Old) are the open
// document's: those give way to the new shape's a batch at a time, as the records are
// overwritten.
void ShapeModel::ConstroiObjetos(std::span<const std::uint8_t> Image, const TPercurso& Walk) {
    const std::size_t Count = Walk.Starts.size();
    const std::size_t Size = Walk.Size;
    const std::size_t Old = static_cast<std::size_t>(NumeroDeObjetos());
    auto* const Records = static_cast<TObjetoVetorial*>(static_cast<void*>(FLista->Dados));
    TBlockCopy Copies[2 * Blocos::ObjetosPorLote];
    std::uint32_t Handles[2 * Blocos::ObjetosPorLote];
    for (std::size_t First = 0; First < Count; First += Blocos::ObjetosPorLote) {
        const std::size_t N = std::min(Blocos::ObjetosPorLote, Count - First);
        TObjetoVetorial* const Batch = Records + First;
        const std::size_t Overwritten = First < Old ? std::min(N, Old - First) : 0;
        for (std::size_t K = 0; K < Overwritten; ++K) {
            Handles[2 * K] = Batch[K].Pontos;
            Handles[2 * K + 1] = Batch[K].TextoObjeto;
        }
        std::fill(Handles + 2 * Overwritten, Handles + 2 * N, 0u);
        for (std::size_t K = 0; K < N; ++K) {
            // Neither the image nor the list is in the cache by now: the next shapes' bytes
            // and the next batch's records are asked for ahead.
            if (First + K + 8 < Count)
                PrefetchLines<0>(Image.data() + Walk.Starts[First + K + 8], 4);
            if (First + N + K < Old)
                PrefetchLines<1>(&Batch[N + K], 4);
            const std::uint8_t* const From = Image.data() + Walk.Starts[First + K];
            TObjetoVetorial& Objeto = Batch[K];
            if (Size == TamObjetoVetorial) {
                std::memcpy(&Objeto, From, TamObjetoVetorial);
            } else { // the bytes a shorter record leaves out read as zero
                std::memcpy(&Objeto, From, Size);
                std::memset(reinterpret_cast<std::uint8_t*>(&Objeto) + Size, 0,
                            TamObjetoVetorial - Size);
            }
            const std::int32_t TamTexto = Objeto.TamTexto;
            Objeto.TamTexto = std::max(TamTexto, 0);
            BlockSources(Image, Walk.Starts[First + K], Size, Copies + 2 * K);
        }
        // The open document's blocks give way to the new ones, in their room where it fits.
        std::exception_ptr Failure;
        try {
            Blocos::RenovaCopias(std::span(Handles, 2 * N), std::span(Copies, 2 * N));
        } catch (...) {
            Failure = std::current_exception();
        }
        // What the file's handle fields held has no meaning here. When memory ran out, each
        // record takes the block it has now (a new one, none, or the open document's), and
        // the records after the batch still hold that document's shapes.
        for (std::size_t K = 0; K < N; ++K) {
            Batch[K].Pontos = Handles[2 * K];
            Batch[K].TextoObjeto = Handles[2 * K + 1];
        }
        if (Failure) {
            FLista->Total = static_cast<std::int32_t>(std::max(Old, First + N));
            std::rethrow_exception(Failure);
        }
        if (First + N > Old)
            FLista->Total = static_cast<std::int32_t>(First + N);
    }
    // The open document's shapes past the new ones go, and their records read as zeros.
    for (std::size_t I = Count; I < Old; ++I) {
        Blocos::Libera(Records[I].Pontos);
        Blocos::Libera(Records[I].TextoObjeto);
    }
    if (Old > Count)
        std::memset(Records + Count, 0, (Old - Count) * TamObjetoVetorial);
    FLista->Total = static_cast<std::int32_t>(Count);
    ContaMudancaDosTextos();
}

namespace {

constexpr std::size_t Pedaco = 1024 * 1024; // the file is read a megabyte at a time

} // namespace

bool ShapeModel::LeObjetosNovos(TFileStream& File, std::size_t Size) {
    std::int32_t Stored = 0;
    File.ReadBuffer(&Stored, 4);
    if (Stored != TamObjetoVetorial)
        return false;
    constexpr std::size_t Record = TamObjetoVetorial;
    const std::size_t Whole = Size - 4; // the last 4 bytes are the trailer, never a record
    // No shape takes fewer bytes than its record: the list has room for the most the file
    // can hold (its pages are touched only as records are written).
    const std::size_t Most = (Whole - 4) / Record;
    std::unique_ptr<TIMem32> Nova = NovaLista();
    Nova->Aloca(static_cast<int>(Most), false);
    Nova->Total = 0;
    auto* const Records = static_cast<TObjetoVetorial*>(static_cast<void*>(Nova->Dados));
    const std::size_t Room = Blocos::Espaco();
    // Buffer holds the image's bytes from Base on: a piece, after what the last piece left of
    // a shape it did not hold whole (a shape larger than a piece grows the buffer).
    std::size_t Capacity = 2 * Pedaco, Filled = 0, Base = 4, Read = 4, Count = 0, Blocks = 0;
    std::unique_ptr<std::uint8_t[]> Buffer(new std::uint8_t[Capacity]);
    TBlockCopy Copies[2 * Blocos::ObjetosPorLote];
    std::uint32_t Handles[2 * Blocos::ObjetosPorLote];
    std::size_t Pending = 0; // shapes of the batch whose blocks are still to be made
    // The batch's blocks, made while the bytes they copy are in the buffer.
    // The blocks do not fit beside the open document's: it gives way to the new one in place
    // instead (the general way), which is told by this.
    struct TSemEspaco {};
    const auto Flush = [&] {
        if (Pending == 0)
            return;
        if (Blocks > Room) {
            if (FLista && FLista->Total > 0)
                throw TSemEspaco();
            throw EShapeFileError("Arquivo de objetos grande demais: seus pontos e textos não "
                                  "cabem na memória."_a);
        }
        TObjetoVetorial* const Batch = Records + (Count - Pending);
        std::fill(Handles, Handles + 2 * Pending, 0u);
        std::exception_ptr Failure;
        try {
            Blocos::RenovaCopias(std::span(Handles, 2 * Pending), std::span(Copies, 2 * Pending));
        } catch (...) {
            Failure = std::current_exception();
        }
        // Each record takes the blocks it has (none where memory ran out), so that emptying
        // the document frees what was made.
        for (std::size_t K = 0; K < Pending; ++K) {
            Batch[K].Pontos = Handles[2 * K];
            Batch[K].TextoObjeto = Handles[2 * K + 1];
        }
        Nova->Total = static_cast<std::int32_t>(Count);
        Pending = 0;
        if (Failure)
            std::rethrow_exception(Failure);
    };
    try {
        while (true) {
            const std::size_t Want = std::min(Pedaco, Size - Read);
            if (Filled + Want > Capacity) {
                Capacity = 2 * (Filled + Want);
                std::unique_ptr<std::uint8_t[]> Larger(new std::uint8_t[Capacity]);
                std::memcpy(Larger.get(), Buffer.get(), Filled);
                Buffer = std::move(Larger);
            }
            File.ReadBuffer(Buffer.get() + Filled, static_cast<std::int32_t>(Want));
            Filled += Want;
            Read += Want;
            const bool Last = Read == Size;
            const std::span<const std::uint8_t> Window(Buffer.get(), std::min(Filled, Whole - Base));
            std::size_t At = 0;
            while (At < Window.size()) {
                ShapeSpan Span;
                if (const Falta What = Extent(Window, At, Record, Span); What != Falta::Nada) {
                    if (!Last)
                        break; // the rest of it is in the next piece
                    Damaged(What, Count);
                }
                if (Count + 8 < Most) // the list's next records are fresh memory
                    PrefetchLines<1>(&Records[Count + 8], 4);
                TObjetoVetorial& Objeto = Records[Count];
                std::memcpy(&Objeto, Window.data() + At, Record);
                const std::int32_t TamTexto = Objeto.TamTexto; // packed: copied, never bound
                Objeto.TamTexto = std::max(TamTexto, 0);
                Copies[2 * Pending] = {Window.data() + Span.Points, Span.Text - Span.Points};
                Copies[2 * Pending + 1] = {Window.data() + Span.Text, Span.End - Span.Text};
                Blocks += (Span.Text > Span.Points) + (Span.End > Span.Text);
                ++Pending;
                ++Count;
                At = Span.End;
                if (Pending == Blocos::ObjetosPorLote)
                    Flush();
            }
            Flush(); // the copies point into the buffer, whose bytes move next
            if (Last)
                break;
            std::memmove(Buffer.get(), Buffer.get() + At, Filled - At);
            Base += At;
            Filled -= At;
        }
    } catch (const TSemEspaco&) {
        LiberaBlocosDaLista(*Nova);
        return false;
    } catch (...) {
        // A damaged file or a lack of memory leaves the open document as it was.
        LiberaBlocosDaLista(*Nova);
        throw;
    }
    // The whole file is in: the open document gives way.
    LimpaObjetos();
    FLista = std::move(Nova);
    ContaMudancaDosTextos();
    return true;
}

void ShapeModel::LeObjetos(std::string_view FileName) {
    TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
    const auto Size = static_cast<std::size_t>(File.Size());
    if (Size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw EShapeFileError("Arquivo de objetos grande demais: " + AnsiString(FileName) + ".");
    if (Size < 4)
        throw EShapeFileError("Arquivo de objetos danificado: " + AnsiString(FileName) +
                              " tem menos de 4 bytes.");
    // The file is made into shapes as it is read, and its whole image is never held: the
    // bytes go through memory once fewer. Small files, files of shorter records and files
    // whose blocks do not fit beside the open document's take the general way.
    if (Size > Pedaco && LeObjetosNovos(File, Size))
        return;
    File.SetPosition(0);
    // Read into a buffer left uninitialised, every byte of which the read overwrites, a
    // piece at a time: each piece's shapes are walked while it is still in the cache.
    const std::unique_ptr<std::uint8_t[]> Buffer(new std::uint8_t[Size]);
    // The last 4 bytes are the pseudo-random trailer, never a record.
    const std::span<const std::uint8_t> Image(Buffer.get(), Size - 4);
    TPercurso Walk{Image.size(), {}};
    for (std::size_t Read = 0; Read < Size;) {
        const std::size_t Count = std::min(Pedaco, Size - Read);
        File.ReadBuffer(Buffer.get() + Read, static_cast<std::int32_t>(Count));
        Read += Count;
        Avanca(Walk, Image.first(std::min(Read, Image.size())), Read == Size);
    }
    Constroi(Image, Walk);
}

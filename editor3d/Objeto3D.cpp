// The scene file: "LObjeto3D 1.00", the element count, the record size, then the records.
#include "editor3d/Objeto3D.h"

#include "foundation/IMem32.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

void PutInt32(std::string& Bytes, std::int32_t Value) {
    char Raw[4];
    std::memcpy(Raw, &Value, 4); // the file is little-endian, as the machine
    Bytes.append(Raw, 4);
}

std::int32_t GetInt32(const std::uint8_t* Raw) {
    std::int32_t Value;
    std::memcpy(&Value, Raw, 4);
    return Value;
}

void RequireRecordArray(const TIMem32& Elementos) {
    if (Elementos.TamElemento != TamElemento3D)
        throw EListError("the element array does not hold 289-byte elements");
}

// Said after the file's name ("Não foi possível abrir <file>:"), so it does not name it again.
[[noreturn]] void Damaged() {
    throw EObjeto3DDanificado("O arquivo está danificado."_a);
}

// Reads N bytes whole, in pieces a stream's read takes (a scene may pass 2 GB); false when
// the file ends first.
bool ReadWhole(TStream& File, std::uint8_t* Into, std::size_t N) {
    constexpr std::size_t Piece = std::size_t{1} << 30;
    for (std::size_t Done = 0; Done < N;) {
        const auto Want = static_cast<std::int32_t>(std::min(Piece, N - Done));
        if (File.Read(Into + Done, Want) != Want)
            return false;
        Done += static_cast<std::size_t>(Want);
    }
    return true;
}

} // namespace

TElemento3D& Elemento3D(TIMem32& Elementos, int I) {
    return *static_cast<TElemento3D*>(Elementos.PonteiroDe(I));
}

const TElemento3D& Elemento3D(const TIMem32& Elementos, int I) {
    return *static_cast<const TElemento3D*>(Elementos.PonteiroDe(I));
}

void GravaObjeto3D(std::string_view FileName, const TIMem32& Elementos) {
    RequireRecordArray(Elementos);
    const std::int32_t Count = Elementos.Total;
    std::string Bytes;
    Bytes.reserve(TamCabecalhoObjeto3D + static_cast<std::size_t>(Count) * TamElemento3D);
    Bytes.append(CabecalhoObjeto3D);
    PutInt32(Bytes, Count);
    PutInt32(Bytes, TamElemento3D);
    for (int I = 0; I < Count; ++I)
        Bytes.append(static_cast<const char*>(Elementos.PonteiroDe(I)), TamElemento3D);
    SaveFileSafely(FileName, Bytes);
}

void LeObjeto3D(std::string_view FileName, TIMem32& Elementos) {
    RequireRecordArray(Elementos);
    if (!FileExists(FileName))
        return;
    TFileStream File(FileName, fmOpenRead | fmShareDenyNone);
    const std::int64_t Size = File.Size();
    // The header text is not compared: any 14 bytes are accepted, as they always were.
    std::uint8_t Header[TamCabecalhoObjeto3D];
    if (Size < static_cast<std::int64_t>(sizeof Header) ||
        File.Read(Header, sizeof Header) != static_cast<std::int32_t>(sizeof Header))
        Damaged();
    const std::int32_t Count = GetInt32(Header + 14);
    const std::int32_t RecordSize = GetInt32(Header + 18);
    // Records of size 0 are elements of zeros; only a negative size cannot be read. A count of
    // records with bytes is bounded by the file, which must hold them all; records of no bytes
    // tie the count to nothing in the file, so only their count has a bound of its own.
    if (Count < 0 || (Count > 0 && RecordSize < 0) || (RecordSize == 0 && Count > MaximoElementos3D))
        Damaged();
    const std::int64_t Needed = static_cast<std::int64_t>(Count) * RecordSize;
    if (Needed > Size - static_cast<std::int64_t>(sizeof Header))
        Damaged();
    // Every record becomes a whole element, however short: a small file of short records
    // may ask for far more memory than it takes on the disk.
    if (Count > MaximoElementosNaMemoria3D)
        throw EObjeto3DGrandeDemais("A cena traz "_a + IntToStr(Count) + " elementos, mais do que os "_a +
                                    IntToStr(MaximoElementosNaMemoria3D) + " que o editor abre."_a);

    // The elements are read into an array of their own, which takes the place of the old
    // ones only once whole: a failure leaves Elementos as it was, and nothing is copied twice.
    // Longer records keep their first 289 bytes and the rest is skipped; shorter ones fill
    // the start of a zeroed element, so the fields past them read as zero.
    TIMem32 Lidos;
    Lidos.TamElemento = TamElemento3D;
    Lidos.Crescimento = Elementos.Crescimento;
    Lidos.ZeraAoCrescer = Elementos.ZeraAoCrescer;
    Lidos.UsaHeap = Elementos.UsaHeap;
    Lidos.PodeEncolher = Elementos.PodeEncolher;
    Lidos.Aloca(Count, RecordSize < TamElemento3D);
    std::uint8_t* const Into = Lidos.Dados;
    if (RecordSize == TamElemento3D) {
        if (!ReadWhole(File, Into, static_cast<std::size_t>(Needed)))
            Damaged();
    } else if (RecordSize < TamElemento3D) {
        // Short records come in pieces of about a megabyte, each spread over its elements.
        const auto Kept = static_cast<std::size_t>(RecordSize);
        const std::size_t PerPiece = Kept ? std::max<std::size_t>(1, (std::size_t{1} << 20) / Kept) : 0;
        std::vector<std::uint8_t> Piece(PerPiece * Kept);
        for (std::size_t I = 0; Kept > 0 && I < static_cast<std::size_t>(Count);) {
            const std::size_t N = std::min(PerPiece, static_cast<std::size_t>(Count) - I);
            if (!ReadWhole(File, Piece.data(), N * Kept))
                Damaged();
            for (std::size_t K = 0; K < N; ++K, ++I)
                std::memcpy(Into + I * TamElemento3D, Piece.data() + K * Kept, Kept);
        }
    } else {
        for (std::size_t I = 0; I < static_cast<std::size_t>(Count); ++I) {
            if (File.Read(Into + I * TamElemento3D, TamElemento3D) != TamElemento3D)
                Damaged();
            File.Seek(RecordSize - TamElemento3D, soCurrent);
        }
    }
    Elementos.TrocaElementos(Lidos);
}

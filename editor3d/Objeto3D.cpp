// The scene file: "LObjeto3D 1.00", the element count, the record size, then the records.
#include "editor3d/Objeto3D.h"

#include "foundation/IMem32.h"
#include "platform/rtl/FileSystem.h"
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

[[noreturn]] void Damaged(std::string_view FileName) {
    throw EObjeto3DDanificado("O arquivo \""_a + AnsiString(FileName) + "\" está danificado."_a);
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
        Damaged(FileName);
    const std::int32_t Count = GetInt32(Header + 14);
    const std::int32_t RecordSize = GetInt32(Header + 18);
    // Records of size 0 are elements of zeros; only a negative size cannot be read. A count of
    // records with bytes is bounded by the file, which must hold them all; records of no bytes
    // tie the count to nothing in the file, so only their count has a bound of its own.
    if (Count < 0 || (Count > 0 && RecordSize < 0) || (RecordSize == 0 && Count > MaximoElementos3D))
        Damaged(FileName);
    const std::int64_t Needed = static_cast<std::int64_t>(Count) * RecordSize;
    if (Needed > Size - static_cast<std::int64_t>(sizeof Header))
        Damaged(FileName);

    // Longer records keep their first 289 bytes and the rest is skipped; shorter ones fill
    // the start of a zeroed element, so the fields past them read as zero. Nothing larger
    // than the elements themselves is held.
    const std::size_t Kept = std::min<std::size_t>(RecordSize, TamElemento3D);
    std::vector<std::uint8_t> Elements(static_cast<std::size_t>(Count) * TamElemento3D, 0);
    if (RecordSize == TamElemento3D) {
        if (!ReadWhole(File, Elements.data(), static_cast<std::size_t>(Needed)))
            Damaged(FileName);
    } else if (RecordSize < TamElemento3D) {
        std::vector<std::uint8_t> Records(static_cast<std::size_t>(Needed));
        if (!ReadWhole(File, Records.data(), static_cast<std::size_t>(Needed)))
            Damaged(FileName);
        for (std::size_t I = 0; Kept > 0 && I < static_cast<std::size_t>(Count); ++I)
            std::memcpy(Elements.data() + I * TamElemento3D, Records.data() + I * Kept, Kept);
    } else {
        for (std::size_t I = 0; I < static_cast<std::size_t>(Count); ++I) {
            if (File.Read(Elements.data() + I * TamElemento3D, TamElemento3D) != TamElemento3D)
                Damaged(FileName);
            File.Seek(RecordSize - TamElemento3D, soCurrent);
        }
    }
    Elementos.DefineTotal(Count);
    if (Count > 0)
        std::memcpy(Elementos.PonteiroDe(0), Elements.data(), Elements.size());
}

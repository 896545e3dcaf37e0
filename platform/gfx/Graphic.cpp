// TGraphic: file and stream loading and saving shared by every graphic. Files are read whole
// and decoded before anything changes; saving goes through rtl's safe save, so a failed save
// never leaves half a picture.
#include "platform/gfx/Graphic.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"

#include <limits>

void TGraphic::SetTransparent(bool Value) {
    if (FTransparent == Value)
        return;
    FTransparent = Value;
    Changed();
}

void TGraphic::LoadFromFile(const AnsiString& FileName) {
    TMemoryStream Bytes;
    Bytes.LoadFromFile(FileName);
    LoadFromBytes({Bytes.Memory(), static_cast<std::size_t>(Bytes.Size())});
}

void TGraphic::SaveToFile(const AnsiString& FileName) const {
    const std::vector<std::uint8_t> Bytes = SaveToBytes();
    SaveFileSafely(FileName, {reinterpret_cast<const char*>(Bytes.data()), Bytes.size()});
}

void TGraphic::LoadFromStream(TStream& Stream) {
    const std::int64_t Left = Stream.Size() - Stream.Position();
    if (Left < 0 || Left > std::numeric_limits<std::int32_t>::max())
        throw EInvalidGraphic("The picture's stream is too large");
    std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(Left));
    if (Left > 0)
        Stream.ReadBuffer(Bytes.data(), static_cast<std::int32_t>(Left));
    LoadFromBytes(Bytes);
}

void TGraphic::SaveToStream(TStream& Stream) const {
    const std::vector<std::uint8_t> Bytes = SaveToBytes();
    Stream.WriteBuffer({reinterpret_cast<const char*>(Bytes.data()), Bytes.size()});
}

void TGraphic::Changed() {
    if (OnChange)
        OnChange(this);
}

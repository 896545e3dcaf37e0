// TIcon over a QIcon. Handles are numbers from one table and never reused, so a stale handle
// names no image instead of a newer one.
#include "platform/gui/Icon_p.h"

#include "platform/gfx/Graphic.h"
#include "platform/rtl/Streams.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>

#include <unordered_map>

namespace {

// Each live handle maps to its image. Next only grows, so a handle that has been freed is never
// given out again.
struct IconTable {
    // These are raw pointers, not owners. Each Image erases its own entry when destroyed, so the
    // map holds only images that something still owns.
    std::unordered_map<HICON, TIcon::Image*> Images;
    std::uintptr_t Next = 0x20000;
};

// A function-local static, built on first use.
IconTable& Icons() {
    static IconTable Table;
    return Table;
}

} // namespace

// Runs when the last shared_ptr to the image goes. From then on IconFromHandle returns a null icon
// for its handle.
TIcon::Image::~Image() {
    Icons().Images.erase(Handle);
}

namespace GuiPrivate {

std::shared_ptr<TIcon::Image> MakeIconImage(const QIcon& Icon, QSize Size) {
    auto Result = std::make_shared<TIcon::Image>();
    Result->Qt = Icon;
    Result->Size = Size;
    auto& Table = Icons();
    // Advanced before use, in steps of 4. The first handle is 0x20004, the next 0x20008, and none
    // is ever 0.
    Table.Next += 4;
    Result->Handle = reinterpret_cast<HICON>(Table.Next);
    Table.Images[Result->Handle] = Result.get();
    return Result;
}

QIcon IconFromHandle(HICON Handle) {
    const auto& Map = Icons().Images;
    const auto It = Map.find(Handle);
    return It == Map.end() ? QIcon() : It->second->Qt;
}

} // namespace GuiPrivate

TIcon::TIcon() = default;
// Shares the source's image, so the copy reports the same Handle. OnChange is not copied.
TIcon::TIcon(const TIcon& Source) : TObject(Source), FImage(Source.FImage) {}

// Goes through Assign so that OnChange fires when the image changes.
TIcon& TIcon::operator=(const TIcon& Source) {
    Assign(Source);
    return *this;
}

TIcon::~TIcon() = default;

HICON TIcon::Handle() const {
    return FImage ? FImage->Handle : nullptr;
}

int TIcon::Width() const {
    return FImage ? FImage->Size.width() : 0;
}

int TIcon::Height() const {
    return FImage ? FImage->Size.height() : 0;
}

// Take ignores an identical image, so assigning a copy that already shares this image fires no
// OnChange.
void TIcon::Assign(const TIcon& Source) {
    if (&Source != this)
        Take(Source.FImage);
}

void TIcon::Clear() {
    Take(nullptr);
}

void TIcon::LoadFromFile(const AnsiString& FileName) {
    TMemoryStream Bytes;
    Bytes.LoadFromFile(FileName);
    LoadFromBytes({Bytes.Memory(), static_cast<std::size_t>(Bytes.Size())});
}

// Decodes into a local QImage before Take. A failed load throws with FImage and its handle
// untouched.
void TIcon::LoadFromBytes(std::span<const std::uint8_t> Bytes) {
    QImage Picture;
    const QByteArray Data(reinterpret_cast<const char*>(Bytes.data()), static_cast<qsizetype>(Bytes.size()));
    if (Bytes.empty() || !Picture.loadFromData(Data) || Picture.isNull())
        throw EInvalidGraphic("Invalid icon");
    Take(GuiPrivate::MakeIconImage(QIcon(QPixmap::fromImage(Picture)), Picture.size()));
}

// Every image change comes through here. OnChange fires only when the pointer differs, so Clear on
// an empty icon fires nothing.
void TIcon::Take(std::shared_ptr<Image> Value) {
    if (Value == FImage)
        return;
    FImage = std::move(Value);
    if (OnChange)
        OnChange(this);
}

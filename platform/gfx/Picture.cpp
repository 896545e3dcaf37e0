// TPicture: a graphic chosen by extension, its changes passed on.
#include "platform/gfx/Picture.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/JPEGImage.h"

#include <cctype>

namespace {

// Gives the extension with its dot, lower-cased: "C:\Pics\Photo.JPG" gives ".jpg", and
// "C:\My.Pics\Photo" gives an empty string because its last dot comes before the last backslash.
std::string LowerExtension(const AnsiString& FileName) {
    const auto Dot = FileName.find_last_of('.');
    const auto Slash = FileName.find_last_of("/\\");
    if (Dot == AnsiString::npos || (Slash != AnsiString::npos && Dot < Slash))
        return {};
    std::string Extension = FileName.substr(Dot);
    for (char& C : Extension)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Extension;
}

} // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// The new graphic's OnChange is routed to the picture's own, so edits inside it reach the
// picture's listener. The old graphic is destroyed here, and Changed fires even when Value is
// null.
void TPicture::Take(std::unique_ptr<TGraphic> Value) {
    FGraphic = std::move(Value);
    if (FGraphic)
        FGraphic->OnChange = [this](TObject*) { Changed(); };
    Changed();
}

void TPicture::SetGraphic(const TGraphic* Value) {
    // Passing the graphic already held does nothing, rather than cloning and replacing it.
    if (Value == FGraphic.get())
        return;
    Take(Value ? Value->Clone() : nullptr);
}

TBitmap& TPicture::Bitmap() {
    // A held TBitmap is returned as it is; only another kind of graphic, or none, is swapped for a
    // new empty bitmap.
    if (auto* Held = dynamic_cast<TBitmap*>(FGraphic.get()))
        return *Held;
    Take(std::make_unique<TBitmap>());
    return static_cast<TBitmap&>(*FGraphic);
}

int TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
int TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

void TPicture::LoadFromFile(const AnsiString& FileName) {
    const std::string Extension = LowerExtension(FileName);
    std::unique_ptr<TGraphic> Loaded;
    if (Extension == ".bmp")
        Loaded = std::make_unique<TBitmap>();
    else if (Extension == ".jpg" || Extension == ".jpeg")
        Loaded = std::make_unique<TJPEGImage>();
    else
        throw EInvalidGraphic("Unknown picture file extension (" + Extension + ")");
    // The file is decoded into Loaded before Take, so an exception leaves FGraphic and its wiring
    // unchanged.
    Loaded->LoadFromFile(FileName);
    Take(std::move(Loaded));
}

void TPicture::SaveToFile(const AnsiString& FileName) const {
    if (FGraphic)
        FGraphic->SaveToFile(FileName);
}

void TPicture::Assign(const TPicture& Source) {
    if (&Source == this)
        return;
    Take(Source.FGraphic ? Source.FGraphic->Clone() : nullptr);
}

void TPicture::Changed() {
    if (OnChange)
        OnChange(this);
}

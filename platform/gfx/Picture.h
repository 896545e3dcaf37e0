// TPicture: holds one graphic (a bitmap or a JPEG image), chosen by a file's extension.
#pragma once

#include "platform/gfx/Graphic.h"

#include <memory>

class TBitmap;

class TPicture : public TObject {
public:
    TPicture();
    ~TPicture() override;

    // Null while empty. SetGraphic keeps a copy of Value (null empties the picture).
    TGraphic* Graphic() const { return FGraphic.get(); }
    void SetGraphic(const TGraphic* Value);
    // The bitmap the picture holds; any other graphic is replaced by an empty bitmap first,
    // as the class library does.
    TBitmap& Bitmap();

    int Width() const;
    int Height() const;

    // ".bmp" makes a bitmap, ".jpg" and ".jpeg" a JPEG image (any case); another extension
    // raises EInvalidGraphic, and a damaged file leaves the picture as it was.
    void LoadFromFile(const AnsiString& FileName);
    void SaveToFile(const AnsiString& FileName) const;
    void Assign(const TPicture& Source);

    TNotifyEvent OnChange;

private:
    void Changed();
    void Take(std::unique_ptr<TGraphic> Value);

    std::unique_ptr<TGraphic> FGraphic;
};

// TIcon: an icon with a handle, as the tray and the shell's icon lists hand them around. An
// empty icon has the handle 0; copies share the image and so its handle, as the class
// library's icons share theirs.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

struct HICON__;
using HICON = HICON__*;

class TIcon : public TObject {
public:
    TIcon();
    TIcon(const TIcon& Source);
    TIcon& operator=(const TIcon& Source);
    ~TIcon() override;

    bool Empty() const { return FImage == nullptr; }
    // 0 while empty; stays the same until the icon gets another image.
    HICON Handle() const;
    int Width() const;
    int Height() const;

    void Assign(const TIcon& Source);
    void Clear();
    // Icon files (.ico) and the other pictures the platform reads (.png, .bmp); raises
    // EInvalidGraphic for a file that holds none, leaving the icon as it was.
    void LoadFromFile(const AnsiString& FileName);
    void LoadFromBytes(std::span<const std::uint8_t> Bytes);

    std::function<void(TObject* Sender)> OnChange;

    struct Image;

private:
    void Take(std::shared_ptr<Image> Value);
    std::shared_ptr<Image> FImage;
};

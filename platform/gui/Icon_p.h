// Inside the GUI layer: the Qt image behind an icon handle. Never included outside platform/.
#pragma once

#include "platform/gui/Icon.h"

#include <QIcon>

struct TIcon::Image {
    QIcon Qt;
    QSize Size;
    HICON Handle = nullptr;
    ~Image();
};

namespace GuiPrivate {

// A new image with its own handle.
std::shared_ptr<TIcon::Image> MakeIconImage(const QIcon& Icon, QSize Size);
// The image of a live icon handle; a null icon for 0 or a handle whose icons are all gone.
QIcon IconFromHandle(HICON Handle);

} // namespace GuiPrivate

// The pointer as the window system reports it.
#include "platform/gui/CursorPos.h"

#include <QCursor>

TPoint GetCursorPos() {
    const QPoint P = QCursor::pos();
    return Point(P.x(), P.y());
}

#include "platform/gui/CursorPos.h"

#include <QCursor>

TPoint GetCursorPos() {
    const QPoint Pos = QCursor::pos();
    return {Pos.x(), Pos.y()};
}

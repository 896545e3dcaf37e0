/*
 * Reads and moves the mouse pointer through Qt's QCursor, in screen coordinates.
 */
#include "platform/gui/CursorPos.h"

#include <QCursor>

TPoint GetCursorPos() {
    const QPoint Pos = QCursor::pos();
    return {Pos.x(), Pos.y()};
}

bool SetCursorPos(TPoint P) {
    QCursor::setPos(P.X, P.Y);
    return QCursor::pos() == QPoint(P.X, P.Y);
}

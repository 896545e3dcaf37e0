// TRegion's data: a QRegion in pixel coordinates.
#pragma once

#include "platform/gfx/Region.h"

#include <QRegion>

struct TRegion::Impl {
    QRegion Region;
};

namespace RegionPrivate {
const QRegion& ToQRegion(const TRegion& Region);
TRegion FromQRegion(const QRegion& Region);
} // namespace RegionPrivate

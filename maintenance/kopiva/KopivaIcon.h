// KopivaIcon: the backup program's icon in the notification area.
#pragma once

#include "platform/gui/Icon.h"

TIcon KopivaIcon();

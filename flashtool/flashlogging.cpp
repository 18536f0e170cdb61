#include "flashlogging.h"

Q_LOGGING_CATEGORY(lcFlash, "htz.flash")
// Debug off by default: the hex dumps are for whoever debugs the line itself.
Q_LOGGING_CATEGORY(lcFlashFrames, "htz.flash.frames", QtInfoMsg)

#include "linklogging.h"

Q_LOGGING_CATEGORY(lcLink, "htz.link")
// Debug off by default: the hex dumps are for whoever debugs the line itself.
Q_LOGGING_CATEGORY(lcLinkFrames, "htz.link.frames", QtInfoMsg)

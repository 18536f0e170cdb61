/*
 * Defines the lcApp logging category under the name htz.app.
 */
#include "applogging.h"

Q_LOGGING_CATEGORY(lcApp, "htz.app")

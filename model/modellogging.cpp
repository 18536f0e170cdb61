/*
 * Declares the logging category, htz.model, that the model's messages use.
 */
#include "modellogging.h"

Q_LOGGING_CATEGORY(lcModel, "htz.model")

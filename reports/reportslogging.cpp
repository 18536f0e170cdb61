/*
 * Defines the logging category lcReports, named "htz.reports", for report messages.
 */
#include "reportslogging.h"

Q_LOGGING_CATEGORY(lcReports, "htz.reports")

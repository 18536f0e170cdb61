/*
 * Returns the version string the build defines as HTZ_PROGRAM_VERSION.
 */
#include "programversion.h"

QString programVersion()
{
    return QStringLiteral(HTZ_PROGRAM_VERSION);
}

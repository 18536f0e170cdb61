#pragma once

// The Qt log categories of this library: turn them on or off with QT_LOGGING_RULES.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

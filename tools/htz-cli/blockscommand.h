#pragma once

#include <QStringList>

// htz-cli blocks add ID --value V --unit UNIT --tolerance T [--spread S] [--due YYYY-MM-DD]
// htz-cli blocks list
// htz-cli blocks remove ID
int runBlocks(const QStringList &arguments);

#pragma once

#include <QStringList>

// htz-cli export FILE.dat [--xlsx OUT.xlsx] [--pdf OUT.pdf --archive I --measurement J] [--config FILE]
int runExport(const QStringList &arguments);

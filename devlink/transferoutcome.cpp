/*
 * Formats ascending numbers as comma-separated runs for the transfer messages.
 */
#include "transferoutcome.h"

#include <QStringList>

QString numberRuns(const QList<int> &numbers, int limit)
{
    QStringList runs;
    for (int i = 0; i < numbers.size();) {
        int j = i;
        while (j + 1 < numbers.size() && numbers.at(j + 1) == numbers.at(j) + 1)
            ++j;
        // The limit is checked before a run is added, so "..." appears only when more runs remain:
        // [5, 9, 10, 40] with limit 2 gives "5, 9-10, ...".
        if (runs.size() == limit) {
            runs.append(QStringLiteral("..."));
            break;
        }
        runs.append(j == i ? QString::number(numbers.at(i))
                           : QStringLiteral("%1-%2").arg(numbers.at(i)).arg(numbers.at(j)));
        i = j + 1;
    }
    return runs.join(QStringLiteral(", "));
}

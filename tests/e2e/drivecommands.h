#pragma once

// The steps of an end-to-end test: driver commands that must succeed, with
// what the program answered and wrote on stderr when one does not.

#include "drivenprogram.h"

#include <QtTest>

inline QString failureText(DrivenProgram &program, const QString &command, const QString &answer)
{
    return QStringLiteral("command: %1\nanswer: %2\n%3").arg(command, answer, program.logTail());
}

// A helper that runs checks of its own: the test ends when one failed.
#define STEP(call)                                                                                           \
    do {                                                                                                     \
        call;                                                                                                \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

// A command the driver must answer with "ok".
#define DRIVE(program, command)                                                                              \
    do {                                                                                                     \
        const QString command_ = (command);                                                                  \
        const QString answer_ = (program).send(command_);                                                    \
        QVERIFY2(answer_ == QLatin1String("ok"), qPrintable(failureText((program), command_, answer_)));     \
    } while (false)

// A command the driver must answer with a value, which goes into `out`.
#define DRIVE_VALUE(program, command, out)                                                                   \
    do {                                                                                                     \
        const QString command_ = (command);                                                                  \
        const QString answer_ = (program).send(command_);                                                    \
        QVERIFY2(answer_.startsWith(QLatin1String("value ")),                                                \
            qPrintable(failureText((program), command_, answer_)));                                          \
        out = answer_.mid(6);                                                                                \
    } while (false)

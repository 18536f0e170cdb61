#pragma once

// What the window tells the user about the instrument: the outcome of each transfer and
// why a connection failed, in the status line and in message boxes.

#include "picturereceiver.h"
#include "serialhandle.h"
#include "settingsmessages.h"
#include "transferoutcome.h"
#include "transferwording.h"

#include <QCoreApplication>
#include <QString>

class DeviceFeedback
{
    Q_DECLARE_TR_FUNCTIONS(DeviceFeedback)

public:
    // The box for a download that did not end whole (empty when none is due); `archiveName`
    // holds what did arrive.
    static QString recordsProblem(
        const TransferWording &words, const TransferOutcome_T &outcome, const QString &archiveName);
    // What went wrong with the pictures, for the box that follows the transfer (empty when
    // nothing did).
    static QString picturesProblem(const TransferWording &words, const TransferOutcome_T &outcome);

    static QString screenshotProblem(ScreenshotReceiver::Problem problem);

    // Why "连接" did not connect; empty for Connected. A port that does not exist is
    // "gone" only once the instrument was connected in this run.
    static QString connectFailure(SerialHandle::ConnectResult result, const QString &port, int openError,
        int vendorId, int productId, bool everConnected = true);

    static QString settingsNotTaken(const QList<SettingField> &fields);
    // Fields a write left out: without a value, or not matching the kind, material or unit.
    static QString settingsNotSent(const QList<SettingField> &fields);

private:
    static QString fieldNames(const QList<SettingField> &fields);
};

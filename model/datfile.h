#pragma once

#include "archive.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The .dat archive file: the number of archives as a 32-bit integer, then
// each archive's byte form (see recordcodec.h) as a length-prefixed byte
// array; QDataStream version 18's form of a list of byte arrays. No magic
// number, version or checksum.

enum class DatReadResult { Ok, CannotOpen, Corrupt };

// All or nothing: on Ok *archives is replaced by the file's archives, in file
// order; otherwise it is left untouched.
DatReadResult readDatFile(const QString &path, QList<Archive_T> *archives);
// Written atomically: a failed write returns false, leaves any previous file
// at path as it was and, when errorText is given, says why.
bool writeDatFile(const QString &path, const QList<Archive_T> &archives, QString *errorText = nullptr);

QByteArray encodeDatFile(const QList<Archive_T> &archives);
// Same contract as readDatFile: false for truncated, foreign or over-long bytes.
bool decodeDatFile(const QByteArray &bytes, QList<Archive_T> *archives);

// dataDir (which ends with "/") + first archive name with '/' and '\' made
// '_' + "_" + now as "yyyy_MM_dd hh_mm_ss_zzz" + ".dat".
QString proposedDatFileName(const QString &dataDir, const QString &firstArchiveName, const QDateTime &now);

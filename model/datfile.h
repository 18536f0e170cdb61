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

enum class DatReadResult {
    Ok,
    CannotOpen,
    Corrupt,
    PicturesTooLarge, // the pictures claim more memory than the file's budget (picturebudget.h)
};

// All or nothing: on Ok *archives is replaced by the file's archives, in file
// order; otherwise it is left untouched. Only regular files are read.
DatReadResult readDatFile(const QString &path, QList<Archive_T> *archives);

enum class DatWriteResult {
    Ok,
    Failed, // the file could not be written whole
    PicturesTooLarge, // the reader would refuse the file for its pictures' size
};

// Written atomically (atomicfile.h): a failed write leaves any previous file
// at path as it was and, when errorText is given, says why. A file the
// reader would refuse is not written at all.
DatWriteResult saveDatFile(
    const QString &path, const QList<Archive_T> &archives, QString *errorText = nullptr);
// The same, true when the file was written.
bool writeDatFile(const QString &path, const QList<Archive_T> &archives, QString *errorText = nullptr);

QByteArray encodeDatFile(const QList<Archive_T> &archives);
// Same contract as readDatFile.
DatReadResult decodeDat(const QByteArray &bytes, QList<Archive_T> *archives);
// The same, true for Ok.
bool decodeDatFile(const QByteArray &bytes, QList<Archive_T> *archives);

// dataDir (which ends with "/") + first archive name with '/', '\' and
// control characters made '_' + "_" + now as "yyyy_MM_dd hh_mm_ss_zzz" +
// ".dat". A long archive name is cut so that the file name stays within the
// 255 bytes a file system takes; the date part is always kept.
QString proposedDatFileName(const QString &dataDir, const QString &firstArchiveName, const QDateTime &now);

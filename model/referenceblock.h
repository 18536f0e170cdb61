#pragma once

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct FileLocations;

// A certified reference block the instrument is verified on: its certified
// hardness in one unit, how far the mean of a few impacts may lie from it, and
// until when its certificate holds.
struct ReferenceBlock_T
{
    QString id; // as engraved on the block, e.g. "HLD-12345"
    double value = 0; // certified value
    quint8 unit = 0; // unit code (CodeTables::unitName)
    double tolerance = 0; // the mean may differ by this much, either way
    std::optional<double> spreadLimit; // largest allowed max - min of the impacts
    QDate due; // the certificate's due date; null when none was given
};

// A block's figure (value, tolerance, limit) as typed: "450", "62.5", no exponent.
QString blockFigure(double value);

// The unit code for a name the program shows ("HL", "HRC", ..., "σb"; "sb"
// stands for "σb" where σ is hard to type), 0 for any other.
quint8 unitCodeFromName(const QString &name);

// What makes a block unusable, or an empty text: an identifier that is empty
// or holds a control character, no unit, a value or tolerance that is not a
// positive finite number, a negative spread limit.
QString referenceBlockProblem(const ReferenceBlock_T &block);

// The list as a JSON document a user can read:
//   {"blocks": [{"id": "B1", "value": 450, "unit": "HL", "tolerance": 12,
//                "spread_limit": 15, "due": "2027-03-31"}]}
QByteArray encodeReferenceBlocks(const QList<ReferenceBlock_T> &blocks);
// Empty for anything that is not such a document, or holds an unusable block.
std::optional<QList<ReferenceBlock_T>> decodeReferenceBlocks(const QByteArray &bytes);
// One block of such a document, and back; empty for an unusable one.
QJsonObject referenceBlockToJson(const ReferenceBlock_T &block);
std::optional<ReferenceBlock_T> referenceBlockFromJson(const QJsonObject &object);

// The per-user list, beside config.ini.
QString referenceBlocksPath(const FileLocations &locations);

enum class BlocksFileResult { Read, Missing, Unusable };
// Reads the list; a missing file is an empty list. *error says what is wrong with an unusable one.
BlocksFileResult readReferenceBlocks(const QString &path, QList<ReferenceBlock_T> *blocks, QString *error);
// Writes the list atomically (atomicfile.h); false with *error when it could not be.
bool writeReferenceBlocks(const QString &path, const QList<ReferenceBlock_T> &blocks, QString *error);

// The block of that identifier, or none.
std::optional<ReferenceBlock_T> findReferenceBlock(const QList<ReferenceBlock_T> &blocks, const QString &id);
// The list with `block` in place of the block of the same identifier, or added at the end.
QList<ReferenceBlock_T> withReferenceBlock(QList<ReferenceBlock_T> blocks, const ReferenceBlock_T &block);

/*
 * Turns certified reference blocks into a readable JSON document and back, and checks each block
 * with referenceBlockProblem on the way in. A block that fails the check, or one malformed item,
 * makes the whole document unusable. The list is kept as a file next to the settings file. Callers
 * look blocks up by identifier and add or replace them by identifier.
 */
#include "referenceblock.h"

#include "atomicfile.h"
#include "codetables.h"
#include "filelocations.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// Far larger than any list a lab keeps; a bigger file is not ours.
constexpr qint64 kLargestBlocksFile = 4 * 1024 * 1024;
const char BlocksFileName[] = "reference-blocks.json";

// Refuses NaN and both infinities as well as zero and negatives.
bool isPositiveNumber(double value)
{
    return std::isfinite(value) && value > 0;
}

// Built once; index i holds the name of unit code i + 1.
const QStringList &unitNames()
{
    // The unit names are the same in every language.
    static const QStringList names = CodeTables().units();
    return names;
}

} // namespace

QJsonObject referenceBlockToJson(const ReferenceBlock_T &block)
{
    QJsonObject object {
        { QStringLiteral("id"), block.id },
        { QStringLiteral("value"), block.value },
        { QStringLiteral("unit"), unitNames().value(block.unit - 1) },
        { QStringLiteral("tolerance"), block.tolerance },
    };
    // Absent optional fields are left out of the object rather than written as null.
    if (block.spreadLimit)
        object.insert(QStringLiteral("spread_limit"), *block.spreadLimit);
    if (block.due.isValid())
        object.insert(QStringLiteral("due"), block.due.toString(Qt::ISODate));
    return object;
}

namespace { } // namespace

std::optional<ReferenceBlock_T> referenceBlockFromJson(const QJsonObject &object)
{
    ReferenceBlock_T block;
    block.id = object.value(QStringLiteral("id")).toString();
    // A missing or non-numeric value or tolerance becomes -1, which the check below refuses.
    block.value = object.value(QStringLiteral("value")).toDouble(-1);
    block.unit = unitCodeFromName(object.value(QStringLiteral("unit")).toString());
    block.tolerance = object.value(QStringLiteral("tolerance")).toDouble(-1);
    const QJsonValue spread = object.value(QStringLiteral("spread_limit"));
    // Absent or null means the field was not given. A present field of the wrong type rejects the
    // whole block.
    if (!spread.isUndefined() && !spread.isNull()) {
        if (!spread.isDouble())
            return std::nullopt;
        block.spreadLimit = spread.toDouble();
    }
    const QJsonValue due = object.value(QStringLiteral("due"));
    if (!due.isUndefined() && !due.isNull()) {
        // A non-string due turns into an empty text, which gives an invalid date and so a rejected
        // block.
        block.due = QDate::fromString(due.toString(), Qt::ISODate);
        if (!block.due.isValid())
            return std::nullopt;
    }
    if (!referenceBlockProblem(block).isEmpty())
        return std::nullopt;
    return block;
}

QString blockFigure(double value)
{
    // Twelve significant digits keep typed figures as typed: 62.5 gives "62.5" and 450 gives
    // "450".
    return QString::number(value, 'g', 12);
}

quint8 unitCodeFromName(const QString &name)
{
    const QStringList &units = unitNames();
    const QString wanted = name.trimmed();
    // "sb" is tested first. Every match ignores case and surrounding spaces, so " hrc " finds the
    // HRC entry.
    if (wanted.compare(QLatin1String("sb"), Qt::CaseInsensitive) == 0)
        return CodeTables::StrengthUnit;
    for (int i = 0; i < units.size(); ++i) {
        if (units.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<quint8>(i + 1);
    }
    return 0;
}

// Checks run in a fixed order and only the first problem found is reported. A spread limit of 0 is
// accepted.
QString referenceBlockProblem(const ReferenceBlock_T &block)
{
    if (block.id.trimmed().isEmpty())
        return QStringLiteral("the block has no identifier");
    for (const QChar c : block.id) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("the identifier holds a control character");
    }
    if (block.unit < 1 || block.unit > CodeTables::StrengthUnit)
        return QStringLiteral("the unit is not one of HL, HRC, HRB, HV, HB, HS, σb");
    if (!isPositiveNumber(block.value))
        return QStringLiteral("the certified value must be a positive number");
    if (!isPositiveNumber(block.tolerance))
        return QStringLiteral("the tolerance must be a positive number");
    if (block.spreadLimit && !(std::isfinite(*block.spreadLimit) && *block.spreadLimit >= 0))
        return QStringLiteral("the spread limit must be a number of 0 or more");
    return QString();
}

// Blocks are written in list order, without the check.
QByteArray encodeReferenceBlocks(const QList<ReferenceBlock_T> &blocks)
{
    QJsonArray array;
    for (const ReferenceBlock_T &block : blocks)
        array.append(referenceBlockToJson(block));
    return QJsonDocument(QJsonObject { { QStringLiteral("blocks"), array } }).toJson(QJsonDocument::Indented);
}

std::optional<QList<ReferenceBlock_T>> decodeReferenceBlocks(const QByteArray &bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A parse error, or a top level that is not an object, rejects the document.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue array = document.object().value(QStringLiteral("blocks"));
    if (!array.isArray())
        return std::nullopt;
    QList<ReferenceBlock_T> blocks;
    for (const QJsonValue &item : array.toArray()) {
        const std::optional<ReferenceBlock_T> block
            = item.isObject() ? referenceBlockFromJson(item.toObject()) : std::nullopt;
        if (!block)
            return std::nullopt;
        blocks.append(*block);
    }
    // An empty "blocks" array gives an empty list, not a rejection.
    return blocks;
}

QString referenceBlocksPath(const FileLocations &locations)
{
    return QFileInfo(locations.iniFile).absolutePath() + QLatin1Char('/') + QLatin1String(BlocksFileName);
}

BlocksFileResult readReferenceBlocks(const QString &path, QList<ReferenceBlock_T> *blocks, QString *error)
{
    // Cleared first, so a missing or unusable file always leaves the caller an empty list.
    blocks->clear();
    const QFileInfo info(path);
    // A dangling link is not counted as missing: it falls through to the isFile test and is
    // reported as unusable.
    if (!info.exists() && !info.isSymLink())
        return BlocksFileResult::Missing;
    // Only a regular file is opened: a FIFO would block the open for ever.
    QFile file(path);
    if (!info.isFile() || info.size() > kLargestBlocksFile || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: not a readable list of reference blocks").arg(path);
        return BlocksFileResult::Unusable;
    }
    const std::optional<QList<ReferenceBlock_T>> decoded = decodeReferenceBlocks(file.readAll());
    if (!decoded) {
        *error = QStringLiteral("%1: not a list of reference blocks").arg(path);
        return BlocksFileResult::Unusable;
    }
    *blocks = *decoded;
    return BlocksFileResult::Read;
}

bool writeReferenceBlocks(const QString &path, const QList<ReferenceBlock_T> &blocks, QString *error)
{
    QString why;
    if (writeFileAtomically(path, encodeReferenceBlocks(blocks), &why))
        return true;
    *error = QStringLiteral("%1: %2").arg(path, why);
    return false;
}

std::optional<ReferenceBlock_T> findReferenceBlock(const QList<ReferenceBlock_T> &blocks, const QString &id)
{
    for (const ReferenceBlock_T &block : blocks) {
        // The first block whose identifier matches exactly, case included, is returned.
        if (block.id == id)
            return block;
    }
    return std::nullopt;
}

QList<ReferenceBlock_T> withReferenceBlock(QList<ReferenceBlock_T> blocks, const ReferenceBlock_T &block)
{
    // Only the first block with that identifier is replaced; the list is taken by value, so the
    // caller's list is untouched.
    for (ReferenceBlock_T &existing : blocks) {
        if (existing.id == block.id) {
            existing = block;
            return blocks;
        }
    }
    blocks.append(block);
    return blocks;
}

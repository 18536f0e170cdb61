/*
 * Runs the `blocks` subcommand. It first checks the action word, and refuses block options for
 * anything but add. Then it loads the reference block list from the verification files and does
 * one of three things. It prints the list, removes a block by ID, or builds a block from the
 * options and adds or replaces it. Remove and add write the whole list back. Mistakes on the
 * command line become usage errors with ExitUsage, while unreadable or unwritable files end with
 * ExitFailure.
 */
#include "blockscommand.h"

#include "clioutput.h"
#include "codetables.h"
#include "command.h"
#include "verificationfiles.h"

#include <QCommandLineParser>
#include <algorithm>

namespace {

// Printed as it stands on --help. It holds non-ASCII characters (σ), so runBlocks decodes it with
// QString::fromUtf8.
const char HelpText[]
    = "Usage: htz-cli blocks add ID --value V --unit UNIT --tolerance T [--spread S] [--due YYYY-MM-DD]\n"
      "       htz-cli blocks list\n"
      "       htz-cli blocks remove ID\n"
      "\n"
      "The reference blocks the instrument is verified on (see 'htz-cli verify'), kept in\n"
      "reference-blocks.json beside config.ini, the same list HTZ-710 shows. 'add' replaces\n"
      "a block of the same ID.\n"
      "\n"
      "  --value V            the block's certified value\n"
      "  --unit UNIT          its unit: HL, HRC, HRB, HV, HB, HS or σb (sb)\n"
      "  --tolerance T        how far the mean of the impacts may lie from V, either way\n"
      "  --spread S           largest allowed spread (largest - smallest impact); none if not given\n"
      "  --due YYYY-MM-DD     when the block's certificate is due; a verification after it\n"
      "                       warns\n"
      "  -h, --help           this help\n"
      "\n"
      "Exit status: 0 done, 1 the list cannot be read or written, 2 wrong usage.\n";

const QString CommandName = QStringLiteral("blocks");

bool readNumber(const QCommandLineParser &parser, const QCommandLineOption &option, double *value)
{
    bool ok = false;
    *value = parser.value(option).toDouble(&ok);
    return ok;
}

// Negative field widths in arg() left-justify and pad, so every row lines up under the header; for
// example an ID is padded to 20 characters. An empty list only prints a hint naming the file, and
// it is still ExitOk.
int list(const QList<ReferenceBlock_T> &blocks, const QString &path)
{
    if (blocks.isEmpty()) {
        printOut(
            QStringLiteral("No reference blocks yet (%1). Add one with 'htz-cli blocks add'.\n").arg(path));
        return ExitOk;
    }
    const CodeTables codes;
    QString text = QStringLiteral("%1 %2 %3 %4 %5\n")
                       .arg(QStringLiteral("ID"), -20)
                       .arg(QStringLiteral("Certified"), -14)
                       .arg(QStringLiteral("Tolerance"), -11)
                       .arg(QStringLiteral("Spread"), -8)
                       .arg(QStringLiteral("Certificate due"));
    // A block without a spread limit shows "-" in that column, and so does one without a valid due
    // date.
    for (const ReferenceBlock_T &block : blocks) {
        text += QStringLiteral("%1 %2 %3 %4 %5\n")
                    .arg(printable(block.id), -20)
                    .arg(blockFigure(block.value) + QLatin1Char(' ') + codes.unitName(block.unit), -14)
                    .arg(QStringLiteral("±") + blockFigure(block.tolerance), -11)
                    .arg(block.spreadLimit ? blockFigure(*block.spreadLimit) : QStringLiteral("-"), -8)
                    .arg(block.due.isValid() ? block.due.toString(Qt::ISODate) : QStringLiteral("-"));
    }
    printOut(text);
    return ExitOk;
}

// The whole list is written, not just the changed block. A write error's text goes through fail
// (ExitFailure), and the done line is printed only after a successful write.
int save(const QString &path, const QList<ReferenceBlock_T> &blocks, const QString &done)
{
    QString error;
    if (!writeReferenceBlocks(path, blocks, &error))
        return fail(error);
    printOut(done + QLatin1Char('\n'));
    return ExitOk;
}

// The block the options describe; an empty *problem when it is usable.
ReferenceBlock_T blockFrom(const QCommandLineParser &parser, const QString &id,
    const QList<QCommandLineOption> &options, QString *problem)
{
    // The options are taken by position, so blockOptions in runBlocks must keep the order value,
    // unit, tolerance, spread, due.
    const QCommandLineOption &value = options.at(0), &unit = options.at(1), &tolerance = options.at(2),
                             &spread = options.at(3), &due = options.at(4);
    ReferenceBlock_T block;
    block.id = id;
    block.unit = unitCodeFromName(parser.value(unit));
    double spreadLimit = 0;
    if (!parser.isSet(value) || !parser.isSet(unit) || !parser.isSet(tolerance))
        *problem = QStringLiteral("needs --value, --unit and --tolerance");
    else if (!readNumber(parser, value, &block.value) || !readNumber(parser, tolerance, &block.tolerance))
        *problem = QStringLiteral("--value and --tolerance take numbers, e.g. 450 or 62.5");
    else if (parser.isSet(spread) && !readNumber(parser, spread, &spreadLimit))
        *problem = QStringLiteral("--spread takes a number");
    // The limit is stored whenever --spread was given, even when it did not parse: it is then 0
    // and *problem already says why.
    if (parser.isSet(spread))
        block.spreadLimit = spreadLimit;
    if (parser.isSet(due)) {
        // Text that is not an ISO date gives an invalid QDate. That is reported only if no earlier
        // problem was found, so the first problem wins.
        block.due = QDate::fromString(parser.value(due), Qt::ISODate);
        if (!block.due.isValid() && problem->isEmpty())
            *problem = QStringLiteral("--due takes a date YYYY-MM-DD");
    }
    // The block's own rules (referenceBlockProblem) are checked only once the options themselves
    // read cleanly.
    if (problem->isEmpty())
        *problem = referenceBlockProblem(block);
    return block;
}

} // namespace

int runBlocks(const QStringList &arguments)
{
    QCommandLineParser parser;
    // This order is the one blockFrom reads by index.
    const QList<QCommandLineOption> blockOptions {
        { QStringLiteral("value"), QString(), QStringLiteral("V") },
        { QStringLiteral("unit"), QString(), QStringLiteral("UNIT") },
        { QStringLiteral("tolerance"), QString(), QStringLiteral("T") },
        { QStringLiteral("spread"), QString(), QStringLiteral("S") },
        { QStringLiteral("due"), QString(), QStringLiteral("YYYY-MM-DD") },
    };
    parser.addOptions(blockOptions);
    bool helped = false;
    // A parse error has already been reported here; --help has printed the help text and ends with
    // ExitOk.
    if (!parseCommandLine(parser, CommandName, QString::fromUtf8(HelpText), arguments, &helped))
        return ExitUsage;
    if (helped)
        return ExitOk;
    const QStringList words = parser.positionalArguments();
    const QString action = words.value(0);
    const bool withId = action == QLatin1String("add") || action == QLatin1String("remove");
    // add and remove need exactly an ID after them, and list needs nothing. So "blocks add" (1
    // word), "blocks list x" (2 words) and "blocks foo" (not list, no ID expected) all become
    // usage errors.
    if (!(withId ? words.size() == 2 : words.size() == 1 && action == QLatin1String("list")))
        return usageError(CommandName, QStringLiteral("takes 'add ID ...', 'list' or 'remove ID'"));
    // This is checked before any file is touched, so misuse is reported without reading the block
    // list.
    const bool anyOption = std::any_of(blockOptions.begin(), blockOptions.end(),
        [&parser](const QCommandLineOption &option) { return parser.isSet(option); });
    if (action != QLatin1String("add") && anyOption)
        return usageError(CommandName, QStringLiteral("only 'add' takes the block's figures"));

    VerificationFiles files;
    QList<ReferenceBlock_T> blocks;
    // No message of its own is printed here; either call failing gives ExitFailure.
    if (!verificationFiles(&files) || !loadReferenceBlocks(files.blocksFile, &blocks))
        return ExitFailure;
    if (action == QLatin1String("list"))
        return list(blocks, files.blocksFile);
    // Safe: list has returned already, and add and remove passed the check that there are exactly
    // 2 words.
    const QString id = words.at(1);
    if (action == QLatin1String("remove")) {
        const int before = blocks.size();
        // remove_if drops every block with this ID, not just the first one.
        blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                         [&id](const ReferenceBlock_T &block) { return block.id == id; }),
            blocks.end());
        // An unchanged size means no block matched, so the file is not rewritten.
        if (blocks.size() == before)
            return fail(QStringLiteral("no block '%1' in %2").arg(printable(id), files.blocksFile));
        return save(files.blocksFile, blocks, QStringLiteral("Removed block %1").arg(printable(id)));
    }
    QString problem;
    const ReferenceBlock_T block = blockFrom(parser, id, blockOptions, &problem);
    if (!problem.isEmpty())
        return usageError(CommandName, problem);
    // Looked up in the old list, before withReferenceBlock makes the new one, so the message can
    // say Replaced or Added.
    const bool replaced = findReferenceBlock(blocks, id).has_value();
    return save(files.blocksFile, withReferenceBlock(blocks, block),
        QStringLiteral("%1 block %2: %3 %4 ±%5")
            .arg(replaced ? QStringLiteral("Replaced") : QStringLiteral("Added"), printable(id),
                blockFigure(block.value), CodeTables().unitName(block.unit), blockFigure(block.tolerance)));
}

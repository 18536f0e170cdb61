/*
 * Reads and prints the instrument's settings. The command parses the device options, installs the
 * chosen language and connects to the instrument, which starts the settings exchange. It then
 * waits for that exchange's outcome and prints the handle's last settings as aligned text or
 * indented JSON. The code tables turn each code into its text, and which material table is used
 * depends on the scale kind. A code with no text prints as "(not in the table)" in text and as
 * null in JSON, and the code itself is printed beside it.
 */
#include "settingscommand.h"

#include "appsettings.h"
#include "clioutput.h"
#include "codetables.h"
#include "command.h"
#include "devicecommand.h"
#include "exportcommand.h"
#include "linksession.h"
#include "outcomelanguage.h"
#include "recordfetch.h"
#include "serialhandle.h"
#include "settingsmessages.h"

#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTranslator>

namespace {

const char HelpText[] = "Usage: htz-cli settings [--port PATH] [--json] [--language zh|en]\n"
                        "                        [--timeout SECONDS]\n"
                        "\n"
                        "Reads the instrument's measuring settings and prints them: scale kind,\n"
                        "material, impact device, impact direction, impacts per measurement, unit\n"
                        "and the two limits, each code with its text in HTZ-710's language.\n"
                        "\n"
                        "  -p, --port PATH    the instrument's serial port (default: the first free\n"
                        "                     port with the instrument's USB identifiers)\n"
                        "  --json             the settings as JSON: the codes under their field names,\n"
                        "                     their texts under \"names\" (null for an unknown code)\n"
                        "  --language zh|en   the texts' language (default: the system's, as HTZ-710\n"
                        "                     chooses it)\n"
                        "  --timeout SECONDS  give up when the instrument stays silent this long\n"
                        "                     (default 5)\n"
                        "  -h, --help         this help\n"
                        "\n"
                        "Exit status: 0 done, 1 the port or the instrument failed (one line on\n"
                        "stderr), 2 wrong usage.\n";

// The material table follows the scale kind: strength materials for kind 2.
QString materialName(const CodeTables &tables, const DeviceSettings_T &settings)
{
    // The second argument picks the table: StrengthUnit for the strength kind and 1 for every
    // other kind. The same material code can therefore name different materials under different
    // scale kinds.
    return tables.materialName(
        settings.material, settings.scaleKind == CodeTables::StrengthScale ? CodeTables::StrengthUnit : 1);
}

// Hardness limits have tenths, the strength unit whole numbers.
QString limitText(double limit, quint8 unit)
{
    // Units numbered below StrengthUnit get one decimal, and StrengthUnit and above get none. A
    // limit of 450.27 prints as "450.3" for a hardness unit and as "450" for the strength unit.
    return QString::number(limit, 'f', unit < CodeTables::StrengthUnit ? 1 : 0);
}

QString codeLine(const QString &label, const QString &name, quint8 code)
{
    const QString shown = name.isEmpty() ? QStringLiteral("(not in the table)") : name;
    // The negative field width pads the label on the right to 18 characters, so every value starts
    // in the same column.
    return QStringLiteral("%1 %2 (code %3)\n").arg(label, -18).arg(shown).arg(code);
}

QString readable(const DeviceSettings_T &s)
{
    const CodeTables tables;
    // Impacts and the two limits have no code table, so they are formatted directly instead of
    // through codeLine, with the same 18-character label column.
    return codeLine(QStringLiteral("Scale kind:"), tables.scaleKindName(s.scaleKind), s.scaleKind)
        + codeLine(QStringLiteral("Material:"), materialName(tables, s), s.material)
        + codeLine(QStringLiteral("Impact device:"), tables.impactDeviceName(s.impactDevice), s.impactDevice)
        + codeLine(
            QStringLiteral("Impact direction:"), tables.directionName(s.impactDirection), s.impactDirection)
        + QStringLiteral("%1 %2\n").arg(QStringLiteral("Impacts:"), -18).arg(s.impactCount)
        + codeLine(QStringLiteral("Unit:"), tables.unitName(s.unit), s.unit)
        + QStringLiteral("%1 %2\n")
              .arg(QStringLiteral("Upper limit:"), -18)
              .arg(limitText(s.upperLimit, s.unit))
        + QStringLiteral("%1 %2\n")
              .arg(QStringLiteral("Lower limit:"), -18)
              .arg(limitText(s.lowerLimit, s.unit));
}

QJsonValue nameOrNull(const QString &name)
{
    return name.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(name);
}

QString json(const DeviceSettings_T &s)
{
    const CodeTables tables;
    // The texts sit in a nested names object under the same keys as the codes, so the top-level
    // values stay numeric and do not depend on the language.
    const QJsonObject names {
        { QStringLiteral("scaleKind"), nameOrNull(tables.scaleKindName(s.scaleKind)) },
        { QStringLiteral("material"), nameOrNull(materialName(tables, s)) },
        { QStringLiteral("impactDevice"), nameOrNull(tables.impactDeviceName(s.impactDevice)) },
        { QStringLiteral("impactDirection"), nameOrNull(tables.directionName(s.impactDirection)) },
        { QStringLiteral("unit"), nameOrNull(tables.unitName(s.unit)) },
    };
    const QJsonObject root {
        { QStringLiteral("scaleKind"), s.scaleKind },
        { QStringLiteral("material"), s.material },
        { QStringLiteral("impactDevice"), s.impactDevice },
        { QStringLiteral("impactDirection"), s.impactDirection },
        { QStringLiteral("impactCount"), s.impactCount },
        { QStringLiteral("unit"), s.unit },
        { QStringLiteral("upperLimit"), s.upperLimit },
        { QStringLiteral("lowerLimit"), s.lowerLimit },
        { QStringLiteral("names"), names },
    };
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

} // namespace

int runSettings(const QStringList &arguments)
{
    const QString command = QStringLiteral("settings");
    QCommandLineParser parser;
    const QCommandLineOption jsonOption(QStringLiteral("json"));
    parser.addOptions({ jsonOption, languageOption() });
    DeviceOptions device;
    // A non-negative result is an exit status that ends the command at once. A negative one means
    // the options were accepted and the command goes on.
    if (const int exit = parseDeviceCommand(parser, command, QString::fromUtf8(HelpText), arguments, &device);
        exit >= 0)
        return exit;
    // A negative language means the --language value was not accepted, and the command ends as
    // wrong usage.
    const int language = chosenLanguage(parser, command, defaultLanguage(QLocale::system()));
    if (language < 0)
        return ExitUsage;
    QTranslator translator;
    // The translator lives until runSettings returns, so the texts looked up while printing are
    // still translated.
    if (!installLanguage(language, &translator))
        return ExitFailure;
    // The session outlives the connection whose signals it receives.
    LinkSession session(device.timeoutMs);
    SerialHandle handle(QStringLiteral("htz-cli"));
    std::optional<TransferOutcome_T> outcome;
    // Only the Settings outcome is kept. Storing it and finishing the session is what ends the
    // wait below.
    QObject::connect(&handle, &SerialHandle::transferFinished, &handle, [&](const TransferOutcome_T &ended) {
        if (ended.kind != TransferKind::Settings)
            return;
        outcome = ended;
        session.finish();
    });
    // The connect itself asks for the settings; the exchange keeps its own deadline.
    if (!connectInstrument(handle, session, device))
        return ExitFailure;
    // The outcome may already be set when connectInstrument returns, and then no loop is run.
    // Otherwise a false result from runUntilFinished means the session failed, and its error is
    // reported.
    if (!outcome && !session.runUntilFinished())
        return fail(session.error());
    // An exchange that ended but did not complete is described with the same timeout the user
    // gave.
    if (!outcome->isComplete())
        return fail(cliWording(device.timeoutMs).settingsProblem(*outcome));
    // The printed values come from the handle's stored settings. The outcome only tells whether
    // the exchange completed.
    const DeviceSettings_T settings = *handle.lastSettings();
    printOut(parser.isSet(jsonOption) ? json(settings) : readable(settings));
    return ExitOk;
}

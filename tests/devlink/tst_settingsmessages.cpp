/*
 * Tests how hardness-tester settings are decoded and encoded. parseSettingsBlock turns a received
 * block into six codes and two limits, and SerialHandle passes a settings frame's block on through
 * updateSetting. settingsWritePayloads turns a SettingsPanel_T into an ordered list of write
 * payloads, and sendSettings logs each payload under a label. All frames and blocks are written in
 * hex through the TestFrames helpers, and a row's expected limits or payloads show how the values
 * are scaled, cut down and left out.
 */
#include "feed.h"
#include "logcapture.h"
#include "serialhandle.h"
#include "settingsmessages.h"
#include "testframes.h"

#include <QSignalSpy>
#include <QtTest>

using namespace TestFrames;

class TestSettingsMessages : public QObject
{
    Q_OBJECT

private slots:
    void parsesSettingsBlocks_data();
    void parsesSettingsBlocks();
    void handsTheSettingsBlockOnWhole();
    void buildsWritePayloads_data();
    void buildsWritePayloads();
    void labelsEveryWrite();
};

void TestSettingsMessages::parsesSettingsBlocks_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("parsed");
    // Codes are compared in this order against the matching fields of the parsed settings.
    QTest::addColumn<QList<int>>("codes"); // material, device, direction, count, unit, kind
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("lower");

    // s[0] unused, material, device, direction, impacts, unit, kind, upper (4), lower (4)
    QTest::newRow("hardness, tenths") << hex("00 03 02 04 05 01 01 00 00 19 64 00 00 06 A4") << true
                                      << QList<int> { 3, 2, 4, 5, 1, 1 } << 650.0 << 170.0;
    // With kind 2 the limits are taken whole: 0x0A8C is 2700 and 0x02BC is 700. With kind 1, as in
    // the row above, they are divided by ten: 0x1964 is 6500, giving 650.0.
    QTest::newRow("strength, whole values") << hex("00 09 01 01 0A 07 02 00 00 0A 8C 00 00 02 BC") << true
                                            << QList<int> { 9, 1, 1, 10, 7, 2 } << 2700.0 << 700.0;
    // The high halves 12 34 and 56 78 are ignored: 0x02AD is 685, giving 68.5, and 0x00C6 is 198,
    // giving 19.8.
    QTest::newRow("only the low 16 bits count") << hex("00 01 01 01 01 02 01 12 34 02 AD 56 78 00 C6") << true
                                                << QList<int> { 1, 1, 1, 1, 2, 1 } << 68.5 << 19.8;
    // With unit code 8, the same limit bytes that give 650/170 in the first row are expected as
    // 0.0.
    QTest::newRow("unit past the strength unit") << hex("00 01 01 01 01 08 01 00 00 19 64 00 00 06 A4")
                                                 << true << QList<int> { 1, 1, 1, 1, 8, 1 } << 0.0 << 0.0;
    // Bytes after the fifteenth are ignored.
    QTest::newRow("longer block") << hex("00 01 01 01 05 01 01 00 00 19 64 00 00 06 A4 FF FF") << true
                                  << QList<int> { 1, 1, 1, 5, 1, 1 } << 650.0 << 170.0;
    // Fifteen bytes is the minimum; one short, the block is rejected.
    QTest::newRow("14 bytes") << hex("00 01 01 01 05 01 01 00 00 19 64 00 00 06") << false << QList<int>()
                              << 0.0 << 0.0;
}

void TestSettingsMessages::parsesSettingsBlocks()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, parsed);
    QFETCH(QList<int>, codes);
    QFETCH(double, upper);
    QFETCH(double, lower);

    const auto settings = parseSettingsBlock(block);
    QCOMPARE(settings.has_value(), parsed);
    // A rejected block has no fields, so only its missing value is checked.
    if (!parsed)
        return;
    QCOMPARE(QList<int>({ settings->material, settings->impactDevice, settings->impactDirection,
                 settings->impactCount, settings->unit, settings->scaleKind }),
        codes);
    QCOMPARE(settings->upperLimit, upper);
    QCOMPARE(settings->lowerLimit, lower);
}

void TestSettingsMessages::handsTheSettingsBlockOnWhole()
{
    SerialHandle handle(QStringLiteral("link"));
    QSignalSpy settings(&handle, &SerialHandle::updateSetting);
    const QByteArray block = hex("00 03 02 04 05 01 01 00 00 19 64 00 00 06 A4");
    feed(handle, shortFrame(0x02, block));
    // Even a block too short for the panel is handed on; the window decides.
    feed(handle, shortFrame(0x02, hex("00 03")));
    // One signal per frame, each carrying its block unchanged.
    QCOMPARE(settings.count(), 2);
    QCOMPARE(settings.at(0).at(0).toByteArray().toHex(), block.toHex());
    QCOMPARE(settings.at(1).at(0).toByteArray().toHex(), QByteArray("0003"));
}

void TestSettingsMessages::buildsWritePayloads_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("material");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("lower");
    QTest::addColumn<bool>("withLimits");
    QTest::addColumn<QStringList>("payloads");

    // Payloads follow the panel's order: kind, material (index + 1), direction (index + 1), count,
    // unit (index + 1), then limits in tenths, so 650.0 becomes 6500, written as 00001964.
    QTest::newRow("hardness, everything chosen")
        << 1 << 0 << 2 << 5 << 0 << 650.0 << 170.0 << true
        << QStringList { "300601", "300101", "300303", "300405", "300501", "300700001964", "3008000006a4" };
    // A direction of -1 writes no direction payload; 651.0 gives 6510 (0x196E) and 140.0 gives
    // 1400 (0x578).
    QTest::newRow("direction not chosen")
        << 1 << 3 << -1 << 10 << 4 << 651.0 << 140.0 << true
        << QStringList { "300601", "300104", "30040a", "300505", "30070000196e", "300800000578" };
    // Strength puts material under 3002 instead of 3001 and writes the limits whole: 2700 is
    // 0x0A8C.
    QTest::newRow("strength, whole values")
        << 2 << 8 << 0 << 3 << 6 << 2700.0 << 700.0 << true
        << QStringList { "300602", "300209", "300301", "300403", "300507", "300700000a8c", "3008000002bc" };
    // A material of -1 is left out too; 68.59 becomes 685.9, which is cut to 685 (0x2AD).
    QTest::newRow("hardness tenths truncated")
        << 1 << -1 << -1 << 1 << 1 << 68.59 << 19.8 << true
        << QStringList { "300601", "300401", "300502", "3007000002ad", "3008000000c6" };
    // Kind 0 writes neither the kind nor the material, and writes both limits as 0.
    QTest::newRow("no kind: no kind, no material, limits 0")
        << 0 << 2 << -1 << 1 << -1 << 650.0 << 170.0 << true
        << QStringList { "300401", "300700000000", "300800000000" };
    // 7000.0 gives 70000 and 6553.6 gives 65536, both over 65535, so both are written as ffff.
    QTest::newRow("hardness limit past 16 bits clamped")
        << 1 << -1 << -1 << 1 << -1 << 7000.0 << 6553.6 << true
        << QStringList { "300601", "300401", "30070000ffff", "30080000ffff" };
    QTest::newRow("strength limit past 16 bits clamped, negative is 0")
        << 2 << -1 << -1 << 1 << -1 << 70000.0 << -5.0 << true
        << QStringList { "300602", "300401", "30070000ffff", "300800000000" };
    // 65534.9 is cut to 65534 (fffe) instead of rounded up.
    QTest::newRow("largest limit that fits")
        << 2 << -1 << -1 << 1 << -1 << 65535.0 << 65534.9 << true
        << QStringList { "300602", "300401", "30070000ffff", "30080000fffe" };
    // A count of 0 writes no count payload, and withLimits false writes no limits.
    QTest::newRow("no impact count, no limits: neither written")
        << 1 << 0 << 2 << 0 << -1 << 650.0 << 170.0 << false << QStringList { "300601", "300101", "300303" };
}

void TestSettingsMessages::buildsWritePayloads()
{
    QFETCH(int, kind);
    QFETCH(int, material);
    QFETCH(int, direction);
    QFETCH(int, count);
    QFETCH(int, unit);
    QFETCH(double, upper);
    QFETCH(double, lower);
    QFETCH(bool, withLimits);
    QFETCH(QStringList, payloads);

    SettingsPanel_T panel;
    panel.scaleKind = kind;
    panel.materialIndex = material;
    panel.directionIndex = direction;
    panel.impactCount = count;
    panel.unitIndex = unit;
    panel.upperLimit = upper;
    panel.lowerLimit = lower;
    panel.withLimits = withLimits;
    QStringList built;
    for (const SettingsWrite_T &write : settingsWritePayloads(panel))
        built.append(QString::fromLatin1(write.payload.toHex()));
    QCOMPARE(built, payloads);
}

void TestSettingsMessages::labelsEveryWrite()
{
    SettingsPanel_T panel;
    panel.scaleKind = 1;
    panel.materialIndex = 0;
    panel.directionIndex = 0;
    panel.impactCount = 5;
    panel.unitIndex = 0;
    panel.upperLimit = 650.0;
    panel.lowerLimit = 170.0;

    // The port is closed: the payloads are still logged, nothing is written.
    SerialHandle handle(QStringLiteral("link"));
    LogCapture log;
    handle.sendSettings(panel);
    // Each line is a label followed by that write's payload; direction index 0 gives 300301.
    const QStringList expected { "硬度 300601", "材料 300101", "测试方向 300301", "测试次数 300405",
        "单位 300501", "上限 300700001964", "下限 3008000006a4" };
    QStringList labelled;
    for (const QString &line : log.lines())
        if (!line.startsWith(QLatin1Char('"')))
            labelled.append(line);
    QCOMPARE(labelled, expected);
}

QTEST_MAIN(TestSettingsMessages)
#include "tst_settingsmessages.moc"

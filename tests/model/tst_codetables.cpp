/*
 * Checks the tables that turn small numeric codes into display texts for scale kinds, impact
 * devices, directions, units and materials, along with the value limits per unit and the units
 * each material offers. Each lookup is tried with codes inside its table, at both edges and past
 * its end, and a code with no entry must give an empty string. Material names depend on the unit:
 * in these rows unit 7 selects the strength table and units 0, 1, 2 and 5 select the hardness one.
 * The final test installs a translator that echoes its context, which shows which texts are
 * translated when a CodeTables is constructed and under which class name.
 */
#include "archive.h"
#include "codetables.h"

#include <QtTest>

// Answers every lookup with its context and source, to show which texts go
// through tr() and under which class name lupdate will file them.
class TaggingTranslator : public QTranslator
{
public:
    // Ignores the disambiguation and plural count and returns "context:source", so any translated
    // text shows which context it was looked up under.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return QString::fromUtf8(context) + QLatin1Char(':') + QString::fromUtf8(sourceText);
    }
    // The translator loads no file, so it reports itself as non-empty to present itself as holding
    // translations.
    bool isEmpty() const override { return false; }
};

class TestCodeTables : public QObject
{
    Q_OBJECT

private slots:
    // Each row names a table, a code and the text expected back, where an empty text means the
    // code has no entry.
    void lookups_data();
    void lookups();
    void materialTableFollowsUnit_data();
    void materialTableFollowsUnit();
    void menuListsHoldWholeTables();
    void limitsPerUnit_data();
    void limitsPerUnit();
    void unitsOfferedPerMaterial_data();
    void unitsOfferedPerMaterial();
    void scaleKindOfUnit();
    void textsFollowTranslation();
};

using Lookup = QString (*)(const CodeTables &, int);

void TestCodeTables::lookups_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");

    // Code 0 sits below every table and gives an empty text rather than the first entry.
    QTest::newRow("scale 0") << "scale" << 0 << "";
    QTest::newRow("scale 1") << "scale" << 1 << "硬度制";
    QTest::newRow("scale 2") << "scale" << 2 << "强度制";
    // The scale table holds two entries, so code 3 is the first code past its end.
    QTest::newRow("scale 3") << "scale" << 3 << "";
    QTest::newRow("scale 255") << "scale" << 255 << "";
    QTest::newRow("device 1") << "device" << 1 << "D型探头";
    QTest::newRow("device 4") << "device" << 4 << "D15型探头";
    QTest::newRow("device 6") << "device" << 6 << "C型探头";
    QTest::newRow("device 7") << "device" << 7 << "";
    QTest::newRow("device 0") << "device" << 0 << "";
    QTest::newRow("direction 1") << "direction" << 1 << "下";
    QTest::newRow("direction 3") << "direction" << 3 << "水平";
    QTest::newRow("direction 5") << "direction" << 5 << "上";
    QTest::newRow("direction 6") << "direction" << 6 << "";
    QTest::newRow("unit 0") << "unit" << 0 << "";
    QTest::newRow("unit 1") << "unit" << 1 << "HL";
    QTest::newRow("unit 3") << "unit" << 3 << "HRB";
    QTest::newRow("unit 6") << "unit" << 6 << "HS";
    QTest::newRow("unit 7") << "unit" << 7 << "σb";
    QTest::newRow("unit 8") << "unit" << 8 << "";
    // Codes are taken in 8 bits: 257 is code 1, -1 is code 255.
    QTest::newRow("unit 257") << "unit" << 257 << "HL";
    // Taken as 8 bits, this is code 255, which is past the unit table.
    QTest::newRow("unit -1") << "unit" << -1 << "";
}

void TestCodeTables::lookups()
{
    QFETCH(QString, table);
    QFETCH(int, code);
    QFETCH(QString, expected);

    const CodeTables tables;
    QString actual;
    // Any table name other than scale, device or direction falls through to the unit lookup.
    if (table == "scale")
        actual = tables.scaleKindName(code);
    else if (table == "device")
        actual = tables.impactDeviceName(code);
    else if (table == "direction")
        actual = tables.directionName(code);
    else
        actual = tables.unitName(code);
    QCOMPARE(actual, expected);
}

void TestCodeTables::materialTableFollowsUnit_data()
{
    QTest::addColumn<int>("material");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("expected");

    QTest::newRow("hardness 1, unit 2") << 1 << 2 << "钢和铸钢";
    QTest::newRow("hardness 10, unit 1") << 10 << 1 << "纯铜";
    // Unit 0 is not 7, so this lookup still reads the hardness table.
    QTest::newRow("hardness 9, unit 0") << 9 << 0 << "球墨铸铁";
    QTest::newRow("hardness 11") << 11 << 5 << "";
    QTest::newRow("strength 1, unit 7") << 1 << 7 << "高碳钢";
    QTest::newRow("strength 8, unit 7") << 8 << 7 << "超高强度钢";
    QTest::newRow("strength 9, unit 7") << 9 << 7 << "不锈钢";
    // The strength table holds nine names, so material 10 is empty under unit 7 even though the
    // hardness table has a tenth.
    QTest::newRow("strength 10 past its end") << 10 << 7 << "";
    QTest::newRow("material 0") << 0 << 7 << "";
}

void TestCodeTables::materialTableFollowsUnit()
{
    QFETCH(int, material);
    QFETCH(int, unit);
    QFETCH(QString, expected);
    QCOMPARE(CodeTables().materialName(material, unit), expected);
}

// Each list holds its whole table in code order, with entry i holding the text for code i+1. For
// example, the fourth device is the text that device code 4 looks up.
void TestCodeTables::menuListsHoldWholeTables()
{
    const CodeTables tables;
    QCOMPARE(tables.scaleKinds(), QStringList({ "硬度制", "强度制" }));
    QCOMPARE(tables.hardnessMaterials(),
        QStringList({ "钢和铸钢", "合金工具钢", "不锈钢", "锻钢", "铸铅合金", "铜锌合金", "铜锡合金",
            "灰铸铁", "球墨铸铁", "纯铜" }));
    QCOMPARE(tables.strengthMaterials(),
        QStringList({ "高碳钢", "铬钢", "铬钒钢", "铬镍钢", "铬钼钢", "铬镍钼钢", "铬锰硅钢", "超高强度钢",
            "不锈钢" }));
    // materials() picks the same table that materialName would use for the given unit.
    QCOMPARE(tables.materials(7), tables.strengthMaterials());
    QCOMPARE(tables.materials(2), tables.hardnessMaterials());
    QCOMPARE(tables.impactDevices(),
        QStringList({ "D型探头", "DC型探头", "DL型探头", "D15型探头", "G型探头", "C型探头" }));
    QCOMPARE(tables.directions(), QStringList({ "下", "斜下", "水平", "斜上", "上" }));
    QCOMPARE(tables.units(), QStringList({ "HL", "HRC", "HRB", "HV", "HB", "HS", "σb" }));
}

void TestCodeTables::limitsPerUnit_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("smallest");

    QTest::newRow("HL") << 1 << 960.0 << 170.0;
    QTest::newRow("HRC") << 2 << 68.5 << 19.8;
    QTest::newRow("HRB") << 3 << 99.2 << 59.6;
    QTest::newRow("HV") << 4 << 976.0 << 83.0;
    QTest::newRow("HB") << 5 << 651.0 << 140.0;
    QTest::newRow("HS") << 6 << 99.5 << 26.4;
    QTest::newRow("σb") << 7 << 2700.0 << 700.0;
}

void TestCodeTables::limitsPerUnit()
{
    QFETCH(int, unit);
    QFETCH(double, largest);
    QFETCH(double, smallest);

    // Both limit lists have one entry per unit code from 1 to 7.
    QCOMPARE(CodeTables::unitMaxLimits().size(), 7);
    QCOMPARE(CodeTables::unitMinLimits().size(), 7);
    // Lists are indexed by the code minus one, so HL, code 1, reads index 0.
    QCOMPARE(CodeTables::unitMaxLimits().at(unit - 1), largest);
    QCOMPARE(CodeTables::unitMinLimits().at(unit - 1), smallest);
}

void TestCodeTables::unitsOfferedPerMaterial_data()
{
    QTest::addColumn<int>("scaleKind");
    QTest::addColumn<int>("material");
    QTest::addColumn<QList<int>>("units");

    // On scale kind 1, every material from 1 to 10 offers unit 1, and only steel offers all of
    // units 1 to 6.
    QTest::newRow("steel") << 1 << 1 << QList<int> { 1, 2, 3, 4, 5, 6 };
    QTest::newRow("alloy tool steel") << 1 << 2 << QList<int> { 1, 2, 4 };
    QTest::newRow("stainless") << 1 << 3 << QList<int> { 1, 3, 4, 5 };
    QTest::newRow("forged steel") << 1 << 4 << QList<int> { 1, 5 };
    QTest::newRow("cast lead alloy") << 1 << 5 << QList<int> { 1, 5 };
    QTest::newRow("copper-zinc") << 1 << 6 << QList<int> { 1, 3, 5 };
    QTest::newRow("copper-tin") << 1 << 7 << QList<int> { 1, 5 };
    QTest::newRow("grey cast iron") << 1 << 8 << QList<int> { 1, 5 };
    QTest::newRow("nodular cast iron") << 1 << 9 << QList<int> { 1, 5 };
    QTest::newRow("pure copper") << 1 << 10 << QList<int> { 1, 5 };
    // Materials 0 and 11 fall outside the hardness table and offer no units at all.
    QTest::newRow("not set") << 1 << 0 << QList<int> {};
    QTest::newRow("past the table") << 1 << 11 << QList<int> {};
    // On scale kind 2, material 3 offers unit 7 alone.
    QTest::newRow("strength scale") << 2 << 3 << QList<int> { 7 };
}

void TestCodeTables::unitsOfferedPerMaterial()
{
    QFETCH(int, scaleKind);
    QFETCH(int, material);
    QFETCH(QList<int>, units);

    QList<int> offered;
    // The units are copied into a QList<int> so that QCOMPARE compares two lists of the same type.
    for (quint8 unit : CodeTables::unitsForMaterial(material, scaleKind))
        offered << unit;
    QCOMPARE(offered, units);
}

void TestCodeTables::scaleKindOfUnit()
{
    QCOMPARE(CodeTables::scaleKindForUnit(7), quint8(2));
    // Only unit 7 maps to scale kind 2, and codes 0 and 8, which lie outside the unit table, still
    // give kind 1.
    for (int unit : { 0, 1, 2, 6, 8 })
        QCOMPARE(CodeTables::scaleKindForUnit(unit), quint8(1));
}

// The translator is installed only while the objects are constructed. Texts read afterwards carry
// the tag only if they were translated during construction.
void TestCodeTables::textsFollowTranslation()
{
    TaggingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    const CodeTables tables;
    const Measurement_T measurement;
    const Archive_T archive;
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(tables.materialName(1, 7), QString("CodeTables:高碳钢"));
    QCOMPARE(tables.directionName(2), QString("CodeTables:斜下"));
    QCOMPARE(tables.scaleKindName(1), QString("CodeTables:硬度制"));
    QCOMPARE(tables.impactDeviceName(5), QString("CodeTables:G型探头"));
    // Unit names are returned untranslated.
    QCOMPARE(tables.unitName(2), QString("HRC"));
    QCOMPARE(measurement.name, QString("Measurement_T:新建测量"));
    QCOMPARE(archive.name, QString("Archive_T:新建档案"));
    // A CodeTables built after the translator is removed holds the plain source text.
    QCOMPARE(CodeTables().directionName(2), QString("斜下"));
}

QTEST_MAIN(TestCodeTables)
#include "tst_codetables.moc"

/*
 * Builds each name table once per object through tr() and answers every code-to-name lookup
 * through the one helper row(); materialName first chooses the strength or hardness table by unit
 * code. The unit limits are function-local statics, built on first call and shared by every
 * caller. unitsForMaterial and scaleKindForUnit are static, so they need no object.
 */
#include "codetables.h"

CodeTables::CodeTables()
    : m_scaleKinds { tr("硬度制"), tr("强度制") }
    , m_hardnessMaterials { tr("钢和铸钢"), tr("合金工具钢"), tr("不锈钢"), tr("锻钢"), tr("铸铅合金"),
        tr("铜锌合金"), tr("铜锡合金"), tr("灰铸铁"), tr("球墨铸铁"), tr("纯铜") }
    , m_strengthMaterials { tr("高碳钢"), tr("铬钢"), tr("铬钒钢"), tr("铬镍钢"), tr("铬钼钢"),
        tr("铬镍钼钢"), tr("铬锰硅钢"), tr("超高强度钢"), tr("不锈钢") }
    , m_impactDevices { tr("D型探头"), tr("DC型探头"), tr("DL型探头"), tr("D15型探头"), tr("G型探头"),
        tr("C型探头") }
    , m_directions { tr("下"), tr("斜下"), tr("水平"), tr("斜上"), tr("上") }
    // Unit names are the same in every language.
    , m_units { QStringLiteral("HL"), QStringLiteral("HRC"), QStringLiteral("HRB"), QStringLiteral("HV"),
        QStringLiteral("HB"), QStringLiteral("HS"), QString::fromUtf8("σb") }
{ }

QString CodeTables::row(const QStringList &table, quint8 code)
{
    // Code 0 wraps to index 255, which no table reaches, so "not set" needs no test of its own;
    // code 3 gives index 2.
    const quint8 index = quint8(code - 1);
    return index < table.size() ? table.at(index) : QString();
}

QString CodeTables::scaleKindName(quint8 code) const
{
    return row(m_scaleKinds, code);
}

QString CodeTables::materialName(quint8 materialCode, quint8 unitCode) const
{
    return row(materials(unitCode), materialCode);
}

const QStringList &CodeTables::materials(quint8 unitCode) const
{
    // Any unit code but 7, including 0 ("not set"), selects the hardness materials.
    return unitCode == StrengthUnit ? m_strengthMaterials : m_hardnessMaterials;
}

QString CodeTables::impactDeviceName(quint8 code) const
{
    return row(m_impactDevices, code);
}

QString CodeTables::directionName(quint8 code) const
{
    return row(m_directions, code);
}

QString CodeTables::unitName(quint8 code) const
{
    return row(m_units, code);
}

const QList<double> &CodeTables::unitMaxLimits()
{
    // Seven entries in the order of m_units, so the strength unit's limit is at index 6; nothing
    // here checks the index a caller uses.
    static const QList<double> limits { 960, 68.5, 99.2, 976, 651, 99.5, 2700 };
    return limits;
}

const QList<double> &CodeTables::unitMinLimits()
{
    static const QList<double> limits { 170, 19.8, 59.6, 83, 140, 26.4, 700 };
    return limits;
}

QList<quint8> CodeTables::unitsForMaterial(quint8 materialCode, quint8 scaleKind)
{
    // The strength scale ignores the material code.
    if (scaleKind == StrengthScale)
        return { StrengthUnit };
    // Material codes are the 1-based rows of m_hardnessMaterials; material 3, for instance, offers
    // units 1, 3, 4 and 5, which unitName shows as HL, HRB, HV and HB.
    switch (materialCode) {
    case 1:
        return { 1, 2, 3, 4, 5, 6 };
    case 2:
        return { 1, 2, 4 };
    case 3:
        return { 1, 3, 4, 5 };
    case 6:
        return { 1, 3, 5 };
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
        return { 1, 5 };
    default:
        // Material 0 and codes past 10 offer no unit.
        return {};
    }
}

quint8 CodeTables::scaleKindForUnit(quint8 unitCode)
{
    // Unit 0 (not set) counts as a hardness unit.
    return unitCode == StrengthUnit ? StrengthScale : HardnessScale;
}

#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// Texts of the setting codes and the limits of each unit. Built on
// construction through tr(), so it follows the translation active then;
// cheap enough to make one where needed and drop it.
//
// Codes are 1-based: code c selects row c - 1 computed in 8 bits unsigned,
// so 0 ("not set") and any code past the end of a table give an empty text.
class CodeTables
{
    Q_DECLARE_TR_FUNCTIONS(CodeTables)

public:
    enum : quint8 { HardnessScale = 1, StrengthScale = 2 };
    // The only strength unit ("σb"); every other unit is a hardness unit.
    static constexpr quint8 StrengthUnit = 7;

    CodeTables();

    QString scaleKindName(quint8 code) const;
    // The strength-material table applies when unitCode is 7, else the hardness one.
    QString materialName(quint8 materialCode, quint8 unitCode) const;
    QString impactDeviceName(quint8 code) const;
    QString directionName(quint8 code) const;
    QString unitName(quint8 code) const;

    // Whole tables, row i for code i + 1 (for building menus).
    const QStringList &scaleKinds() const { return m_scaleKinds; }
    const QStringList &hardnessMaterials() const { return m_hardnessMaterials; }
    const QStringList &strengthMaterials() const { return m_strengthMaterials; }
    const QStringList &materials(quint8 unitCode) const;
    const QStringList &impactDevices() const { return m_impactDevices; }
    const QStringList &directions() const { return m_directions; }
    const QStringList &units() const { return m_units; }

    // Largest and smallest threshold allowed per unit, indexed by unit code - 1.
    static const QList<double> &unitMaxLimits();
    static const QList<double> &unitMinLimits();

    // Unit codes the settings panel offers for a material: the hardness
    // table's row for the hardness scale, always {7} for the strength scale,
    // empty for a material code outside the hardness table.
    static QList<quint8> unitsForMaterial(quint8 materialCode, quint8 scaleKind = HardnessScale);
    // The scale a unit belongs to: 2 for unit 7, else 1.
    static quint8 scaleKindForUnit(quint8 unitCode);

private:
    static QString row(const QStringList &table, quint8 code);

    QStringList m_scaleKinds;
    QStringList m_hardnessMaterials;
    QStringList m_strengthMaterials;
    QStringList m_impactDevices;
    QStringList m_directions;
    QStringList m_units;
};

/*
 * Converts between the instrument's settings block and typed values, and builds the single-setting
 * writes for a settings panel. parseSettingsBlock reads the raw block and scales its limits by
 * unit with limitFromWire. settingsWritePayloads turns the panel's table positions into write
 * payloads and scales the limits with limitToWire. settingsNotTaken compares the panel with the
 * block read back after those writes. Table positions are 0-based and the instrument's codes start
 * at 1, so each index is shifted by one both when written and when compared.
 */
#include "settingsmessages.h"

#include "codetables.h"
#include "protocol.h"

#include <cmath>

namespace {

using Protocol::byteAt;
using Protocol::limitWrite;
using Protocol::settingWrite;
using Protocol::wordAt;

// Squeezes a panel value into one payload byte: 300 becomes 255 and -5 becomes 0.
quint8 clampedByte(int value)
{
    return static_cast<quint8>(qBound(0, value, 255));
}

} // namespace

std::optional<DeviceSettings_T> parseSettingsBlock(const QByteArray &block)
{
    // The lower limit is read from offset 13 onward, so a shorter block yields nothing.
    if (block.size() < 15)
        return std::nullopt;
    DeviceSettings_T settings;
    settings.material = byteAt(block, 1);
    settings.impactDevice = byteAt(block, 2);
    settings.impactDirection = byteAt(block, 3);
    settings.impactCount = byteAt(block, 4);
    settings.unit = byteAt(block, 5);
    settings.scaleKind = byteAt(block, 6);
    // Only the low 16 bits of each 32-bit limit carry a value.
    settings.upperWire = wordAt(block, 9);
    settings.lowerWire = wordAt(block, 13);
    // The limits are scaled by the unit code, while limitToWire scales by scaleKind. The raw words
    // are kept so settingsNotTaken can compare them exactly.
    settings.upperLimit = limitFromWire(settings.upperWire, settings.unit);
    settings.lowerLimit = limitFromWire(settings.lowerWire, settings.unit);
    return settings;
}

double limitFromWire(quint16 wire, quint8 unit)
{
    // Units below StrengthUnit are read as tenths, so a wire value of 235 gives 23.5.
    if (unit < CodeTables::StrengthUnit)
        return wire / 10.0;
    if (unit == CodeTables::StrengthUnit)
        return wire;
    return 0.0;
}

quint16 limitToWire(double value, int scaleKind)
{
    double scaled = 0.0;
    if (scaleKind == CodeTables::HardnessScale)
        scaled = value * 10.0;
    else if (scaleKind == CodeTables::StrengthScale)
        scaled = value;
    // The negated comparison makes NaN, zero and negative values all give 0. For example, 12.34 on
    // the hardness scale becomes 123.4 and is truncated to 123.
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= 65535.0)
        return 65535;
    return static_cast<quint16>(std::trunc(scaled));
}

QList<SettingsWrite_T> settingsWritePayloads(const SettingsPanel_T &panel)
{
    QList<SettingsWrite_T> writes;
    const bool hardness = panel.scaleKind == CodeTables::HardnessScale;
    const bool strength = panel.scaleKind == CodeTables::StrengthScale;
    if (hardness)
        writes.append({ settingWrite(Protocol::MeasurementType, 1), QStringLiteral("硬度") });
    if (strength)
        writes.append({ settingWrite(Protocol::MeasurementType, 2), QStringLiteral("强度") });
    // The material is written through a setting chosen by kind, so without a hardness or strength
    // kind no material is written.
    if ((hardness || strength) && panel.materialIndex >= 0)
        writes.append({ settingWrite(hardness ? Protocol::HardnessMaterial : Protocol::StrengthMaterial,
                            clampedByte(panel.materialIndex + 1)),
            QStringLiteral("材料") });
    if (panel.directionIndex >= 0)
        writes.append({ settingWrite(Protocol::ImpactDirection, clampedByte(panel.directionIndex + 1)),
            QStringLiteral("测试方向") });
    if (panel.impactCount > 0)
        writes.append(
            { settingWrite(Protocol::ImpactCount, clampedByte(panel.impactCount)), QStringLiteral("测试次数") });
    if (panel.unitIndex >= 0)
        writes.append(
            { settingWrite(Protocol::Scale, clampedByte(panel.unitIndex + 1)), QStringLiteral("单位") });
    if (panel.withLimits) {
        writes.append({ limitWrite(Protocol::UpperLimit, limitToWire(panel.upperLimit, panel.scaleKind)),
            QStringLiteral("上限") });
        writes.append({ limitWrite(Protocol::LowerLimit, limitToWire(panel.lowerLimit, panel.scaleKind)),
            QStringLiteral("下限") });
    }
    return writes;
}

QList<SettingField> settingsNotTaken(const SettingsPanel_T &written, const DeviceSettings_T &read)
{
    QList<SettingField> notTaken;
    // A field is recorded as not taken only when its check fails. Fields the panel left unwritten
    // pass, mirroring the conditions in settingsWritePayloads.
    const auto expect = [&notTaken](bool holds, SettingField field) {
        if (!holds)
            notTaken.append(field);
    };
    // The kind is checked unconditionally, even when the panel wrote neither kind.
    expect(written.scaleKind == read.scaleKind, SettingField::ScaleKind);
    expect(written.materialIndex < 0 || written.materialIndex + 1 == read.material, SettingField::Material);
    expect(written.directionIndex < 0 || written.directionIndex + 1 == read.impactDirection,
        SettingField::ImpactDirection);
    // The count is compared after clamping, so a panel count of 300 matches the 255 that was sent.
    expect(written.impactCount <= 0 || clampedByte(written.impactCount) == read.impactCount,
        SettingField::ImpactCount);
    expect(written.unitIndex < 0 || written.unitIndex + 1 == read.unit, SettingField::Unit);
    // Limits are compared as wire words, so floating-point rounding cannot make an accepted limit
    // look refused.
    expect(!written.withLimits || limitToWire(written.upperLimit, written.scaleKind) == read.upperWire,
        SettingField::UpperLimit);
    expect(!written.withLimits || limitToWire(written.lowerLimit, written.scaleKind) == read.lowerWire,
        SettingField::LowerLimit);
    return notTaken;
}

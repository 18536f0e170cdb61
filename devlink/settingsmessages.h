#pragma once

// The instrument's measuring settings on the wire: the block it answers to 30 4E
// (response 0x02) and the single-setting commands 30 01 .. 30 08 that write them.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

// The settings block, with the limits already scaled to the unit's own numbers.
struct DeviceSettings_T
{
    quint8 material = 0;
    quint8 impactDevice = 0;
    quint8 impactDirection = 0;
    quint8 impactCount = 0;
    quint8 unit = 0;
    quint8 scaleKind = 0;
    double upperLimit = 0.0;
    double lowerLimit = 0.0;
    quint16 upperWire = 0; // the limits as they came, before scaling
    quint16 lowerWire = 0;
};

// Nothing for a block shorter than 15 bytes.
std::optional<DeviceSettings_T> parseSettingsBlock(const QByteArray &block);

// Wire limits are tenths for the hardness units (codes below 7), whole numbers for the
// strength unit 7, and meaningless (0) for anything above.
double limitFromWire(quint16 wire, quint8 unit);

// A limit as the instrument takes it: tenths for the hardness kind (1), whole numbers
// for the strength kind (2), 0 for neither; truncated, and clamped to 0..65535 since
// the field has 16 bits.
quint16 limitToWire(double value, int scaleKind);

// What the settings panel shows, as table positions (0-based; -1 when the button shows
// "请选择" or a text that is not in the table).
struct SettingsPanel_T
{
    int scaleKind = 0; // 1 hardness, 2 strength, anything else neither
    int materialIndex = -1; // in the material table of that kind
    int directionIndex = -1;
    int impactCount = 0; // 0: not written
    int unitIndex = -1;
    double upperLimit = 0.0;
    double lowerLimit = 0.0;
    bool withLimits = true; // false: the limits are not written
};

struct SettingsWrite_T
{
    QByteArray payload;
    QString label; // written to the debug log before the payload
};

// The request payloads that write the panel's values, in the order they are sent.
QList<SettingsWrite_T> settingsWritePayloads(const SettingsPanel_T &panel);

enum class SettingField { ScaleKind, Material, ImpactDirection, ImpactCount, Unit, UpperLimit, LowerLimit };

// The settings written from the panel that the block read back afterwards does not hold.
QList<SettingField> settingsNotTaken(const SettingsPanel_T &written, const DeviceSettings_T &read);

Q_DECLARE_METATYPE(SettingField)

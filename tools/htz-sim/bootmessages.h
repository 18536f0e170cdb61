#pragma once

#include <QByteArray>

// Layouts of the firmware messages: every one travels under the command byte 0x37, the first data
// byte names the message, and numbers are low byte first.
namespace sim::messages {

constexpr quint8 upgradeCommand = 0x37;

// Sub-commands the PC sends.
constexpr quint8 enterBootLoader = 0x10;
constexpr quint8 versionRequest = 0x12;
constexpr quint8 identifierRequest = 0x14;
constexpr quint8 upgradeRequest = 0x20;
constexpr quint8 blockReply = 0x30;

constexpr int versionSize = 8;
constexpr int identifierSize = 12;
constexpr int statusTextSize = 6;

// Status bytes of the 0x11 message. flashtool reacts to Failed only: it shows the text with its
// verification warning and lets the user start over.
enum UpgradeStatus : quint8 {
    UpgradeDone = 0,
    InBootLoader = 1,
    Receiving = 2,
    UpgradeFailed = 3,
};

// Texts longer than their field are cut, shorter ones end in zero bytes.
QByteArray firmwareVersionFrame(const QByteArray &version);
QByteArray identifierFrame(const QByteArray &identifier);
QByteArray statusFrame(UpgradeStatus status, const QByteArray &text);
QByteArray blockRequestFrame(quint16 number, quint16 length);

} // namespace sim::messages

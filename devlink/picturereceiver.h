#pragma once

// Picture transfers: the stored pictures (response 0x33, asked for with 33 01 01 or
// 33 02) and the screenshot the instrument sends on its own (response 0x32). Both come
// as a header frame (sub-code 0x10) and data chunks (sub-code 0x20) with BMP file bytes.
// A picture counts only when the bytes received equal the size its header announced;
// buffers never grow past that size.

#include "bmpcheck.h"
#include "framecodec.h"
#include "picturepieces.h"
#include "transferoutcome.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <optional>

// The largest picture the instrument may announce. Its screen pictures are some 77 KB
// (320 x 240 pixels, 8 bits); 16 MB leaves room for any screen it could have and keeps a
// false size from reserving gigabytes.
constexpr qint64 kLargestAnnouncedPicture = 16 * 1024 * 1024;

// What one frame asks the connection to report.
struct PictureEvents_T
{
    int percent = -1; // updatePicPercent, -1 for none
    bool hasMessage = false;
    QString message; // printMsg
    bool progress = false; // new bytes of a picture within its announced size, or a new picture
    bool ignored = false; // the frame answers nothing outstanding
    QByteArray request; // to send next (asking again for pictures that did not arrive whole)
    bool finished = false; // the outcome is decided
};

// One stored-picture transfer, from its request to its outcome: pictures that come short
// or long are asked for again (33 02 with their number) for a bounded number of rounds,
// then reported; only whole pictures are handed on. A chunk lost to a damaged frame leaves
// a hole that a later attempt fills (PictureBytes), so a large picture on a poor line does
// not have to come through in one piece.
class PictureDownload
{
    Q_DECLARE_TR_FUNCTIONS(PictureDownload)

public:
    // As for records: three more rounds leave a picture lost on a bad line only in
    // millions of transfers.
    static constexpr int kRefetchRounds = 3;

    bool isRunning() const { return m_running; }
    // A request went out: 33 01 01 (every picture) or 33 02 first last.
    void start(const QByteArray &request);
    // Idle, nothing kept.
    void clear();

    // A header (at least 8 data bytes) or a chunk of the stored-picture transfer.
    PictureEvents_T accept(const QByteArray &data);
    // A slice of the exchange failed its checks.
    void noteDamage(const FrameCodec::Damage &damage);
    PictureEvents_T stalled(bool heard);
    PictureEvents_T interrupt(InterruptCause cause);

    const TransferOutcome_T &outcome() const { return m_outcome; }
    // The whole pictures and their numbers, in the order the instrument announced them.
    QList<int> pictureNumbers() const;
    QList<QByteArray> pictures() const;

private:
    enum class State { Receiving, Whole, Failed, Refused };
    struct Slot
    {
        int number = 0;
        qint64 announced = 0;
        PictureBytes kept; // what earlier attempts gave
        PictureBytes receiving; // the attempt in progress
        int chunkSize = 0; // from the first chunk of the first attempt
        State state = State::Receiving;
    };
    using Run = QPair<quint16, quint16>;
    static constexpr int kDiscard = -2; // chunks of a picture that is not wanted

    PictureEvents_T header(const QByteArray &data);
    void answerBegins(quint8 state, int number);
    PictureEvents_T follows(int number, qint64 size);
    PictureEvents_T chunk(const QByteArray &data);
    int slotFor(int number);
    enum class Closed { ByHeader, CutOff };
    void closeCurrent(Closed closed);
    bool isOneChunk(const Slot &picture, const FrameCodec::Damage &damage) const;
    void dropCurrentAttempt(State state);
    void discardUpTo(qint64 room);
    PictureEvents_T endOfRequest(bool implied);
    PictureEvents_T nextRequest();
    PictureEvents_T finish(TransferResult result, InterruptCause cause = InterruptCause::None);
    QList<int> neededNumbers() const;
    bool isWhole(int number) const;

    bool m_running = false;
    QByteArray m_initialRequest;
    bool m_askingInitial = true;
    Run m_asked { 0, 0xFFFF };
    QList<Slot> m_slots;
    int m_current = -1; // the slot chunks go to, -1 none, kDiscard dropped quietly
    qint64 m_discardRoom = 0; // bytes the picture whose chunks are dropped may still have
    std::optional<int> m_searching; // announced as searched, its picture header not come yet
    bool m_damagedSinceSearch = false;
    bool m_unresolvedDamage = false; // a frame lost that may have been a whole picture's
    bool m_holeInCurrent = false; // the attempt being received lost a chunk
    bool m_chunkRepeated = false; // ... or got two equal chunks in a row
    QSet<int> m_lost; // numbers whose picture header was lost (their chunks came without one)
    bool m_unplacedChunks = false; // chunks came that no announced number can claim
    bool m_damaged = false;
    bool m_initialEnded = false; // the end (or "no pictures") of the first request came
    bool m_attemptEnded = false; // ... of the request in flight
    bool m_attemptBegun = false; // a header of the answer to the request in flight came
    bool m_afterStall = false; // the request in flight went out after a stall
    std::optional<int> m_firstNumber; // the first picture of the first request, once known
    int m_attemptLast = -1; // the last picture announced in answer to the request in flight
    bool m_unplacedSeen = false; // the first request was asked again for chunks nobody could name
    int m_round = 0;
    QList<Run> m_runsToAsk;
    TransferOutcome_T m_outcome;
};

// The bytes of the screenshot the instrument sends on its own: start header, chunks, end header.
// Whole when the bytes equal the announced size and the BMP header fits them.
class ScreenshotReceiver
{
public:
    enum class Problem { None, Short, Long, TooLarge, NotPicture };
    struct Events
    {
        int percent = -1;
        bool finished = false; // whole: the connection emits updatePic(1)
        Problem problem = Problem::None; // given up
    };

    Events accept(const QByteArray &data);
    // Gives the screenshot being received up.
    void clear();
    const QString &name() const { return m_name; }
    const QByteArray &bytes() const { return m_bytes; }

private:
    Events header(const QByteArray &data);
    Events end();

    QString m_name;
    qint64 m_announced = 0;
    QByteArray m_bytes;
    bool m_receiving = false;
};

// received x 100 / announced in 64 bits (a picture length fills 32 bits), 0 for an
// announced length of 0.
int progressPercent(qint64 received, qint64 announced);

// The instrument's screenshots carry their 256-entry colour table (after the 14-byte file
// header and the 40-byte information header) with the colour bytes rotated: each entry
// x y z a becomes y z x a. Images too short to hold the table and the pixels are passed
// on unchanged (logged as "pic 文件结构异常").
QByteArray repairScreenshotColours(QByteArray bmp);

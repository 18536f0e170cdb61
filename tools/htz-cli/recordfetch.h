#pragma once

// The checked record download both `download` and `watch` run: the stored numbers the
// instrument reports, then one request (31 01 01 or 31 02 first last) followed to its outcome
// by the connection's RecordDownload (damaged records asked for again, missing ones named).

#include "transferoutcome.h"

#include <QByteArray>
#include <functional>
#include <optional>

class LinkSession;
class SerialHandle;

// The stored numbers the instrument reported, when it did.
struct StoredRange
{
    bool known = false;
    int start = 0;
    int end = 0;
};

// Starts an exchange of the connection and turns the event loop until its outcome (none when
// it did not start, or the session failed first).
std::optional<TransferOutcome_T> runExchange(
    SerialHandle &handle, LinkSession &session, TransferKind kind, const std::function<bool()> &start);

// The main program asks for the stored numbers (31 01 02) before it asks for a range (31 02).
// False after the session failed with the reason.
bool askForStoredRange(SerialHandle &handle, LinkSession &session, StoredRange *stored);

struct FetchedRecords
{
    std::optional<TransferOutcome_T> outcome; // none: the session failed before the download ended
    QByteArray archive; // the records that arrived whole, encoded
};

// Sends the request and follows the download to its outcome (a closed port included).
FetchedRecords fetchRecords(SerialHandle &handle, LinkSession &session, const QByteArray &request);

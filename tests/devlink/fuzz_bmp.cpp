// Pictures from the instrument as its BMP bytes: the colour repair of its screenshots, the
// header check, then the decoder, only for what the check lets through. A picture that
// passes must decode to the size its header announced (or not at all), never to more.
#include "bmpcheck.h"
#include "picturereceiver.h"

#include <QCoreApplication>
#include <QImage>
#include <cstdint>
#include <cstdlib>

namespace {

void silence(QtMsgType, const QMessageLogContext &, const QString &) { }

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void decodeChecked(const QByteArray &bytes)
{
    const BmpCheck_T header = checkBmp(bytes);
    if (!header.isOk())
        return;
    check(qint64(header.width) * header.height * 4 <= kLargestDecodedPicture);
    const QImage image = QImage::fromData(bytes, "BMP");
    check(image.isNull() || image.size() == QSize(header.width, header.height));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(silence);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QByteArray repaired = repairScreenshotColours(bytes);
    check(repaired.size() == bytes.size());
    decodeChecked(bytes);
    decodeChecked(repaired);
    return 0;
}

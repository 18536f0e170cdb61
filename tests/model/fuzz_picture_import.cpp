// Feeds arbitrary bytes to the reader of pictures the user imports (a
// measurement's picture, the report's logo). Besides not crashing, hanging or
// over-allocating, a picture that comes out keeps within its limits and says
// truthfully whether it was scaled down.

#include "pictureimport.h"

#include <QBuffer>
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

// Smaller than a measurement's limits, so that a picture they admit stays
// well inside the fuzzer's memory limit.
constexpr PictureLimits kLimits { qint64(64) << 20, qint64(4) << 20 };

static void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(dropMessages);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const ImportedPicture picture = readImportedPicture(&buffer, kLimits);
    const bool hasImage = !picture.image.isNull();
    const bool loaded = picture.outcome == ImportedPicture::Loaded;
    const bool scaled = picture.outcome == ImportedPicture::ScaledDown;
    if (hasImage != (loaded || scaled))
        std::abort();
    if (!hasImage)
        return 0;
    const qint64 bytesShown = qint64(picture.image.width()) * picture.image.height() * 4;
    if (bytesShown > kLimits.maxKeptBytes || (loaded && picture.image.size() != picture.originalSize)
        || (scaled && bytesShown >= qint64(picture.originalSize.width()) * picture.originalSize.height() * 4))
        std::abort();
    return 0;
}

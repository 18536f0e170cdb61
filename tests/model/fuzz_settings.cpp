// Fuzzes the settings blob decoder and the config.cfg reader with the same
// bytes: as a blob, and as a whole settings file.
#include "appsettings.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

QGuiApplication *application = nullptr; // QPixmap needs one; lives for the process
// One temporary folder for the whole run; each input overwrites the same config.cfg inside it.
QTemporaryDir *workDir = nullptr;

// Re-encodes what decoded and decodes it again; a failed decode or any changed field aborts, with
// the logo compared only by size.
void checkRoundTrip(const AppSettings &decoded)
{
    AppSettings again;
    if (!decodeSettingsBlob(encodeSettingsBlob(decoded), &again))
        std::abort();
    if (again.tester != decoded.tester || again.company != decoded.company || again.dataDir != decoded.dataDir
        || again.pdfChart != decoded.pdfChart || again.language != decoded.language
        || again.pdfPicture != decoded.pdfPicture || again.pdfLogo.size() != decoded.pdfLogo.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QGuiApplication(*argc, *argv);
    workDir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    AppSettings decoded;
    if (decodeSettingsBlob(bytes, &decoded))
        checkRoundTrip(decoded);

    const QString path = workDir->filePath(QStringLiteral("config.cfg"));
    {
        // Scoped so the file is closed, and its bytes flushed, before loadConfigFile opens it; a
        // failed write aborts, since the reader would otherwise see a partial file.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    AppSettings fromFile;
    // Only a file that was applied is round-tripped; NoSettings and Unusable results end the
    // input.
    if (loadConfigFile(path, &fromFile) == ConfigFileResult::Applied)
        checkRoundTrip(fromFile);
    return 0;
}

// The settings record: its blob bytes, the settings file and the defaults.
#include "appsettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

// Lets AppSettings and ConfigFileResult travel through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(AppSettings)
Q_DECLARE_METATYPE(ConfigFileResult)

namespace {

// Null logo; "Li"; empty (not null) company; null folder; 3, 1, 0.
const QByteArray kAsciiBlob = QByteArray::fromHex("00000000"
                                                  "00000004004c0069"
                                                  "00000000"
                                                  "ffffffff"
                                                  "00000003"
                                                  "00000001"
                                                  "00000000");
// Null logo; "张三"; "𝄞" (a surrogate pair); "/d/"; -1, 0, 258.
const QByteArray kWideBlob = QByteArray::fromHex("00000000"
                                                 "000000045f204e09"
                                                 "00000004d834dd1e"
                                                 "00000006002f0064002f"
                                                 "ffffffff"
                                                 "00000000"
                                                 "00000102");

// Builds settings from the given strings and numbers, leaving pdfLogo as AppSettings sets it.
AppSettings record(const QString &tester, const QString &company, const QString &dataDir, int chart,
    int language, int picture)
{
    AppSettings settings;
    settings.tester = tester;
    settings.company = company;
    settings.dataDir = dataDir;
    settings.pdfChart = chart;
    settings.language = language;
    settings.pdfPicture = picture;
    return settings;
}

AppSettings wideRecord()
{
    return record(QStringLiteral("张三"), QStringLiteral("𝄞"), QStringLiteral("/d/"), -1, 0, 258);
}

// Every field set to something a decoder must overwrite or keep on purpose.
AppSettings sentinel()
{
    // A 2 x 2 logo and nonzero numbers catch a decoder that leaves a field untouched, once the
    // result is compared with a record whose logo is null and whose numbers are 0.
    AppSettings settings = record(
        QStringLiteral("old tester"), QStringLiteral("old company"), QStringLiteral("/old/"), 7, 5, 9);
    QImage logo(2, 2, QImage::Format_RGB32);
    logo.fill(Qt::red);
    settings.pdfLogo = QPixmap::fromImage(logo);
    return settings;
}

// Compares the logo only by null-ness and size, and the strings with ==, which treats a null
// string as equal to an empty one; tests that care about null check it themselves.
void compareFields(const AppSettings &actual, const AppSettings &expected)
{
    QCOMPARE(actual.pdfLogo.isNull(), expected.pdfLogo.isNull());
    QCOMPARE(actual.pdfLogo.size(), expected.pdfLogo.size());
    QCOMPARE(actual.tester, expected.tester);
    QCOMPARE(actual.company, expected.company);
    QCOMPARE(actual.dataDir, expected.dataDir);
    QCOMPARE(actual.pdfChart, expected.pdfChart);
    QCOMPARE(actual.language, expected.language);
    QCOMPARE(actual.pdfPicture, expected.pdfPicture);
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

quint32 crc32(const QByteArray &bytes)
{
    // The reflected CRC-32 that PNG chunks carry, run over every byte; 0u - (crc & 1) is all ones
    // when the low bit is set and zero otherwise, so the polynomial is applied only then.
    quint32 crc = 0xffffffff;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    // A PNG chunk: big-endian data length, type, data, then the CRC of type and data together.
    return bigEndian32(quint32(data.size())) + type + data + bigEndian32(crc32(type + data));
}

// A complete, valid 1-bit grey PNG of width x height pixels made of `rows`
// (each a filter byte, then the bits).
QByteArray oneBitPng(quint32 width, quint32 height, const QByteArray &rows)
{
    const QByteArray header = bigEndian32(width) + bigEndian32(height) + QByteArray::fromHex("0100000000");
    const QByteArray zlibStream = qCompress(rows).mid(4); // qCompress puts a length in front
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header) + pngChunk("IDAT", zlibStream)
        + pngChunk("IEND", QByteArray());
}

int oneBitRowBytes(quint32 width)
{
    // One filter byte plus the bits rounded up to whole bytes: a width of 9000 gives 1 + 1125 =
    // 1126 bytes a row.
    return 1 + int((width + 7) / 8);
}

// All black: it compresses to a few kilobytes however large it claims to be.
QByteArray blackPng(quint32 width, quint32 height)
{
    // For 9000 x 9000 that is 1126 x 9000 = 10,134,000 zero bytes before compression.
    return oneBitPng(width, height, QByteArray(oneBitRowBytes(width) * int(height), '\0'));
}

// Black with a grey speck every 97 bytes: it compresses no better than a
// photograph of that size would.
QByteArray speckledPng(quint32 width, quint32 height)
{
    const int rowBytes = oneBitRowBytes(width);
    QByteArray rows(rowBytes * int(height), '\0');
    for (int i = 0; i < rows.size(); i += 97) {
        // Where i % rowBytes is 0, i is a row's first byte, its filter byte; every other 97th byte
        // gets a value that changes with i.
        if (i % rowBytes != 0) // filter bytes stay 0
            rows[i] = char(0x5a ^ i);
    }
    return oneBitPng(width, height, rows);
}

QByteArray imageBytes(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes the image with Qt's writer for the given format into memory.
    image.save(&buffer, format);
    return bytes;
}

// Six different opaque colours, one per pixel of a 3 x 2 image, so any pixel that moves or changes
// shows up.
QImage smallColourImage()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    const QRgb colours[] = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(1, 2, 3),
        qRgb(250, 128, 7), qRgb(255, 255, 255) };
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, colours[i]);
    return image;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file yields a marker that no real content equals, rather than an
    // empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Each private slot is a QtTest test function; a slot named X_data supplies the rows for X.
class TestAppSettings : public QObject
{
    Q_OBJECT

private slots:
    void blobBytes_data();
    void blobBytes();
    void logoRoundTrip();
    void truncatedBlob_data();
    void truncatedBlob();
    void malformedBlob_data();
    void malformedBlob();
    void oversizedLogoIsLeftOut();

    void readConfigFile_valid();
    void readConfigFile_rejected_data();
    void readConfigFile_rejected();
    void writeConfigFile_replacesWhole();
    void writeConfigFile_failures_data();
    void writeConfigFile_failures();
    void writeConfigFile_failedWriteKeepsOldFile();

    void defaultLanguage_data();
    void defaultLanguage();
    void defaults();

private:
    // One temporary folder for the whole test object, so the tests that share it use distinct file
    // names.
    QTemporaryDir dir;
};

void TestAppSettings::blobBytes_data()
{
    QTest::addColumn<AppSettings>("settings");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii, empty and null strings")
        << record(QStringLiteral("Li"), QLatin1String(""), QString(), 3, 1, 0) << kAsciiBlob;
    QTest::newRow("chinese, surrogate pair, negative") << wideRecord() << kWideBlob;
}

void TestAppSettings::blobBytes()
{
    QFETCH(AppSettings, settings);
    QFETCH(QByteArray, bytes);
    // Compared as hex so that a mismatch prints readable bytes.
    QCOMPARE(encodeSettingsBlob(settings).toHex(), bytes.toHex());

    // Decoding into the sentinel proves every field is overwritten, and the dataDir null check
    // covers what == cannot see.
    AppSettings decoded = sentinel();
    QVERIFY(decodeSettingsBlob(bytes, &decoded));
    compareFields(decoded, settings);
    QCOMPARE(decoded.dataDir.isNull(), settings.dataDir.isNull());
}

void TestAppSettings::logoRoundTrip()
{
    AppSettings settings = wideRecord();
    settings.pdfLogo = QPixmap::fromImage(smallColourImage());
    const QByteArray blob = encodeSettingsBlob(settings);
    QCOMPARE(blob.left(12).toHex(), QByteArray("0000000189504e470d0a1a0a")); // marker, PNG signature
    QVERIFY(blob.endsWith(kWideBlob.mid(4))); // the strings and numbers follow the picture

    AppSettings decoded;
    QVERIFY(decodeSettingsBlob(blob, &decoded));
    compareFields(decoded, settings);
    // Checked pixel by pixel against a fresh copy, since compareFields looks only at the logo's
    // size.
    const QImage original = smallColourImage();
    const QImage logo = decoded.pdfLogo.toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(logo.size(), original.size());
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x)
            QCOMPARE(logo.pixel(x, y), original.pixel(x, y));
}

void TestAppSettings::truncatedBlob_data()
{
    QTest::addColumn<QByteArray>("blob");
    QTest::addColumn<AppSettings>("expected");
    // A cut blob keeps the fields read before the cut and clears the rest to null and 0, the
    // sentinel's logo included.
    const AppSettings nothing = record(QString(), QString(), QString(), 0, 0, 0);
    QTest::newRow("inside the logo marker") << kWideBlob.left(2) << nothing;
    QTest::newRow("inside the tester") << kWideBlob.left(10) << nothing;
    // Cut after the company: tester and company are kept, dataDir comes back empty and the numbers
    // come back 0.
    QTest::newRow("after the company")
        << kWideBlob.left(20) << record(QStringLiteral("张三"), QStringLiteral("𝄞"), QString(), 0, 0, 0);
    QTest::newRow("inside the language") << kWideBlob.left(
        36) << record(QStringLiteral("张三"), QStringLiteral("𝄞"), QStringLiteral("/d/"), -1, 0, 0);
    QTest::newRow("last byte missing") << kWideBlob.left(
        41) << record(QStringLiteral("张三"), QStringLiteral("𝄞"), QStringLiteral("/d/"), -1, 0, 0);

    AppSettings withLogo = wideRecord();
    withLogo.pdfLogo = QPixmap::fromImage(smallColourImage());
    const QByteArray logoBlob = encodeSettingsBlob(withLogo);
    // Cut inside the PNG, so nothing after the logo is read and every field ends null or 0.
    QTest::newRow("inside the logo picture") << logoBlob.left(30) << nothing;
}

void TestAppSettings::truncatedBlob()
{
    QFETCH(QByteArray, blob);
    QFETCH(AppSettings, expected);
    AppSettings decoded = sentinel();
    // A short blob must return false and still leave the expected fields, not the sentinel's.
    QVERIFY(!decodeSettingsBlob(blob, &decoded));
    compareFields(decoded, expected);
}

void TestAppSettings::malformedBlob_data()
{
    QTest::addColumn<QByteArray>("blob");
    // afterTester is the ascii blob from the company on, so each bad tester below is followed by
    // well-formed fields.
    const QByteArray afterTester = kAsciiBlob.mid(12);
    QTest::newRow("odd string length") << QByteArray::fromHex("0000000000000003004c00") + afterTester;
    QTest::newRow("string longer than the data")
        << QByteArray::fromHex("00000000000000060041004200") + afterTester;
    // The claimed lengths, 2^31 here and 2^32 - 2 in the next row, far exceed the ten bytes that
    // follow.
    QTest::newRow("length 2^31 with 10 bytes")
        << QByteArray::fromHex("0000000080000000") + QByteArray::fromHex("0102030405060708090a");
    QTest::newRow("length 2^32-2 with 10 bytes")
        << QByteArray::fromHex("00000000fffffffe") + QByteArray::fromHex("0102030405060708090a");

    const QByteArray png = imageBytes(smallColourImage(), "PNG");
    QTest::newRow("logo cut short") << QByteArray::fromHex("00000001") + png.left(png.size() / 2);
    QTest::newRow("logo not a PNG (BMP)")
        << QByteArray::fromHex("00000001") + imageBytes(smallColourImage(), "BMP") + kAsciiBlob.mid(4);
    // chopped(12) removes exactly the IEND chunk, which pngChunk makes 4 + 4 + 0 + 4 = 12 bytes,
    // so the picture claims 9000 x 9000 pixels but has no end.
    QTest::newRow("logo of 9000 x 9000 pixels without its end")
        << QByteArray::fromHex("00000001") + blackPng(9000, 9000).chopped(12) + kAsciiBlob.mid(4);
    QTest::newRow("garbage") << QByteArray("this is not a settings record");
}

void TestAppSettings::malformedBlob()
{
    QFETCH(QByteArray, blob);
    AppSettings decoded = sentinel();
    QVERIFY(!decodeSettingsBlob(blob, &decoded));
    // The logo must be null even though the sentinel had one, so a bad blob never keeps an old
    // logo.
    QVERIFY(decoded.pdfLogo.isNull());
    // Nothing after the bad field is read from misplaced bytes.
    QCOMPARE(decoded.pdfChart, 0);
    QCOMPARE(decoded.language, 0);
    QCOMPARE(decoded.pdfPicture, 0);
    QVERIFY(decoded.dataDir.isEmpty());
}

// Versions that kept any logo wrote settings with one too large to decode
// (8200 x 8200 pixels): the logo is left out, and every other setting is
// kept, in the blob and in the settings file read at start.
void TestAppSettings::oversizedLogoIsLeftOut()
{
    // The picture is followed by the wide record's fields, and all of them must be read even
    // though the logo is dropped.
    const QByteArray blob = QByteArray::fromHex("00000001") + speckledPng(9000, 9000) + kWideBlob.mid(4);
    const QRegularExpression dropped(QStringLiteral("logo of 9000 x 9000 pixels left out"));
    AppSettings decoded = sentinel();
    // ignoreMessage both hides the expected warning and fails the test if that warning is not
    // emitted.
    QTest::ignoreMessage(QtWarningMsg, dropped);
    QVERIFY(decodeSettingsBlob(blob, &decoded));
    compareFields(decoded, wideRecord());

    const QString path = dir.filePath(QStringLiteral("large logo.cfg"));
    // The settings file is the blob behind a 4-byte big-endian count of its bytes, the same layout
    // writeConfigFile_replacesWhole expects writeConfigFile to produce.
    writeFile(path, bigEndian32(quint32(blob.size())) + blob);
    AppSettings loaded = sentinel();
    QTest::ignoreMessage(QtWarningMsg, dropped);
    QVERIFY(loadConfigFile(path, &loaded) == ConfigFileResult::Applied);
    compareFields(loaded, wideRecord());
}

void TestAppSettings::readConfigFile_valid()
{
    const QString path = dir.filePath(QStringLiteral("valid.cfg"));
    writeFile(path, QByteArray::fromHex("0000002a") + kWideBlob);
    AppSettings settings = sentinel();
    QVERIFY(loadConfigFile(path, &settings) == ConfigFileResult::Applied);
    compareFields(settings, wideRecord());
}

void TestAppSettings::readConfigFile_rejected_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ConfigFileResult>("result");
    const auto none = ConfigFileResult::NoSettings;
    const auto unusable = ConfigFileResult::Unusable;
    QTest::newRow("missing") << QByteArray() << "missing" << none;
    QTest::newRow("empty file") << QByteArray() << "file" << none;
    QTest::newRow("empty array") << QByteArray::fromHex("00000000") << "file" << none;
    QTest::newRow("null array") << QByteArray::fromHex("ffffffff") << "file" << none;
    QTest::newRow("directory") << QByteArray() << "directory" << unusable;
    QTest::newRow("length cut short") << QByteArray::fromHex("0000") << "file" << unusable;
    QTest::newRow("array cut short") << QByteArray::fromHex("0000002a") + kWideBlob.left(30) << "file"
                                     << unusable;
    QTest::newRow("length 2^31 with 10 bytes")
        << QByteArray::fromHex("80000000") + QByteArray::fromHex("0102030405060708090a") << "file"
        << unusable;
    QTest::newRow("blob inside cut short")
        << QByteArray::fromHex("00000024") + kWideBlob.left(36) << "file" << unusable;
    QTest::newRow("garbage") << QByteArray("[PIDVID]\nvid=22102\npid=4097\n") << "file" << unusable;
}

void TestAppSettings::readConfigFile_rejected()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    QFETCH(ConfigFileResult, result);
    // Each row gets its own path, named after its data tag; for "missing", nothing is created
    // there.
    const QString path = dir.filePath(QLatin1String(QTest::currentDataTag()));
    if (kind == QLatin1String("file"))
        writeFile(path, content);
    else if (kind == QLatin1String("directory"))
        QVERIFY(QDir().mkpath(path));

    AppSettings settings = sentinel();
    QVERIFY(loadConfigFile(path, &settings) == result);
    // A rejected file leaves every field as it was, unlike a bad blob given to decodeSettingsBlob,
    // which clears them.
    compareFields(settings, sentinel());
    // readConfigFile must refuse the same content and also leave the settings unchanged.
    QVERIFY(!readConfigFile(path, &settings));
    compareFields(settings, sentinel());
}

void TestAppSettings::writeConfigFile_replacesWhole()
{
    const QString path = dir.filePath(QStringLiteral("config.cfg"));
    QVERIFY(writeConfigFile(path, kWideBlob));
    QCOMPARE(fileBytes(path).toHex(), (QByteArray::fromHex("0000002a") + kWideBlob).toHex());
    // A second, shorter write replaces the whole file, so no bytes of the first remain.
    QVERIFY(writeConfigFile(path, QByteArray::fromHex("0102")));
    QCOMPARE(fileBytes(path).toHex(), QByteArray("000000020102"));
}

void TestAppSettings::writeConfigFile_failures_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("target is a directory") << QStringLiteral("folder");
    QTest::newRow("folder missing") << QStringLiteral("missing/config.cfg");
}

void TestAppSettings::writeConfigFile_failures()
{
    QFETCH(QString, target);
    // The folder exists in both rows, so the first row targets a directory and the second a path
    // under a folder that must not be created.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder"))));
    const QString path = dir.filePath(target);
    QVERIFY(!writeConfigFile(path, kWideBlob));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    QVERIFY(!QFileInfo(dir.filePath(QStringLiteral("missing"))).exists());
}

// A write that fails half-way (here: the file size limit, which binds root too)
// must leave the previous settings file whole and nothing else behind.
void TestAppSettings::writeConfigFile_failedWriteKeepsOldFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("config.cfg"));
    // A first good write gives the file whose bytes each failed write must leave intact.
    QVERIFY(writeConfigFile(path, kWideBlob));
    const QByteArray before = fileBytes(path);

    // 20000 characters overflow the file's write buffer at once; 900 fit in it, so
    // only the flush at the end can notice the limit.
    for (const int testerLength : { 20000, 900 }) {
        AppSettings large = wideRecord();
        // At two bytes a character, as the malformed rows' odd-length case implies, 900 characters
        // still make about 1800 bytes, past the 1024-byte limit.
        large.tester = QString(testerLength, QLatin1Char('x'));
        const QByteArray largeBlob = encodeSettingsBlob(large);

        rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // SIGXFSZ would otherwise end the process once the limit is passed; with the signal
        // ignored, the write fails with an error instead.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // Only the soft limit is lowered, to 1024 bytes, so it can be raised back afterwards.
        limited.rlim_cur = 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool written = writeConfigFile(path, largeBlob);
        // The limit and handler are restored before any QVERIFY, since a failing check returns at
        // once and would leave them in place for later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(!written);
        QCOMPARE(fileBytes(path).toHex(), before.toHex());
        // QDir::Hidden makes hidden leftovers of the failed write count too, so the folder must
        // hold config.cfg alone.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("config.cfg") });
    }
}

void TestAppSettings::defaultLanguage_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("language");
    // Chinese locales, mainland or Taiwan, default to 0; every other listed locale, the C locale
    // included, defaults to 1.
    QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China) << 0;
    QTest::newRow("zh_TW") << QLocale(QLocale::Chinese, QLocale::Taiwan) << 0;
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << 1;
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << 1;
    QTest::newRow("ja_JP") << QLocale(QLocale::Japanese, QLocale::Japan) << 1;
    QTest::newRow("C") << QLocale::c() << 1;
}

void TestAppSettings::defaultLanguage()
{
    QFETCH(QLocale, locale);
    QFETCH(int, language);
    QCOMPARE(startupDefaults(locale).language, language);
    // Both default builders must agree on the language.
    QCOMPARE(mainWindowDefaults(QStringLiteral("/opt/htz"), locale).language, language);
}

void TestAppSettings::defaults()
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Startup defaults leave the strings empty and the numbers 0, apart from the language.
    compareFields(startupDefaults(english), record(QString(), QString(), QString(), 0, 1, 0));
    compareFields(mainWindowDefaults(QStringLiteral("/opt/htz"), english),
        record(
            QStringLiteral("tester"), QStringLiteral("company"), QStringLiteral("/opt/htz/data/"), 3, 1, 0));
    // The data folder is the base path plus data/, with no doubled slash for the root: /opt/htz
    // gives /opt/htz/data/, and / gives /data/.
    QCOMPARE(mainWindowDefaults(QStringLiteral("/"), english).dataDir, QStringLiteral("/data/"));
}

QTEST_MAIN(TestAppSettings)
#include "tst_appsettings.moc"

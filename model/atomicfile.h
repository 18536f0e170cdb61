#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// A file written so that nothing is lost: the bytes go to a temporary file
// beside the target, and only a complete file, flushed to the disk, is
// renamed over it. Every write is checked, a short one included (a full
// disk, a file size limit), so a failed write leaves the old file as it was
// and says why.
//
// Only regular files are written: a target that is a device or a FIFO (after
// links) is refused, never replaced by a file nor written to. One kind of
// target is written in place, which cannot be atomic: a writable file in a
// folder that refuses new files (a file an administrator made writable in a
// read-only program folder).
class AtomicFile : public QIODevice
{
public:
    explicit AtomicFile(const QString &target);
    ~AtomicFile() override; // an uncommitted temporary file is removed

    // WriteOnly; false with errorString() saying why.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }

    // Where the bytes go: the temporary file, or the target itself when it
    // is written in place. For libraries that open the file by its name.
    QString writePath() const { return m_writePath; }

    // The file is no good (a library that wrote it reported an error):
    // commit() will refuse it.
    void setFailed(const QString &why);
    bool failed() const { return !m_error.isEmpty(); }

    // Writes what is buffered, flushes it to the disk and puts the file in
    // place. False, with the target untouched (unless written in place) and
    // the temporary file gone, when anything failed.
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void discard();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool openTemporary(const QString &folder, const QString &fileName, bool targetExists, uint targetMode);
    bool openInPlace();
    bool writeOut(const char *data, qint64 size);
    bool flushBuffer();
    bool closeDescriptor();
    void fail(const QString &why);
    void removeTemporary();

    QString m_target;
    QString m_writePath;
    QByteArray m_buffer;
    QString m_error;
    int m_fd = -1;
    bool m_inPlace = false;
};

// The whole of `bytes` as the file at `path`, as AtomicFile writes it.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *errorText = nullptr);

// `name` cut between characters so that it takes at most `maxBytes` bytes as
// a file name (a file system takes 255 for one name).
QString cutToFileNameBytes(const QString &name, int maxBytes);
